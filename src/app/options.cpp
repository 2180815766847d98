#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <sstream>

#ifndef SEITSEMAN_VERSION
#define SEITSEMAN_VERSION "0.1.0"
#endif

std::string ParseKeys(const std::string& list, std::vector<ScriptedKey>& keys) {
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) return "'" + item + "' is not TICK:KEY";
    const std::string tick_text = item.substr(0, colon);
    const std::string key = item.substr(colon + 1);
    ScriptedKey k;
    const auto [end, err] = std::from_chars(tick_text.data(), tick_text.data() + tick_text.size(), k.tick);
    if (err != std::errc() || end != tick_text.data() + tick_text.size() || k.tick < 0)
      return "'" + tick_text + "' is not a tick number";
    if (key == "esc") k.code = 27;
    else if (key == "space") k.code = 32;
    else if (key == "enter") k.code = 13;
    else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 33 && static_cast<unsigned char>(key[0]) < 127)
      k.code = static_cast<unsigned char>(key[0]);
    else return "'" + key + "' is not a key (esc, space, enter or one character)";
    keys.push_back(k);
  }
  return {};
}

std::string ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  const auto number = [](const std::string& t, int& v) {
    const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), v);
    return err == std::errc() && end == t.data() + t.size() && !t.empty() && t[0] != '-';
  };
  if (x == std::string::npos || !number(text.substr(0, x), width) || !number(text.substr(x + 1), height))
    return "'" + text + "' is not WIDTHxHEIGHT";
  if (width < 320 || height < 200 || width > 7680 || height > 4320)
    return "'" + text + "' is outside 320x200 to 7680x4320";
  if (width % 2 || height % 2) return "'" + text + "': the width and height must be even";
  return {};
}

std::optional<int> ParseOptions(int argc, char** argv, ShowOptions& o) {
  CLI::App app{"Seitsemän: a real-time audiovisual show in seven parts.\n"
               "Any key ends the current part, Esc the whole show.",
               "seitseman"};
  std::string keys;
  std::string capture;
  app.add_option("--data", o.data, "read the data files from DIR (default: the current folder)")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  app.add_flag("--fullscreen", o.fullscreen, "start full screen (Alt+Enter or F11 toggles)");
  app.add_option("--scale", o.scale, "window size as a multiple of the screen")
      ->type_name("N")
      ->check(CLI::Range(1, 16).description(""));
  app.add_flag("--no-aspect", o.no_aspect, "square pixels instead of the 4:3 picture");
  app.add_flag("--mute", o.mute, "no music, no audio device");
  app.add_option("--part", o.part, "start at part N: 1 yard, 2 water, 3 evolution, 4 portraits, 5 gears, "
                                   "6 creatures, 7 tunnel")
      ->type_name("N")
      ->check(CLI::Range(1, 7).description(""));
  app.add_flag("--headless", o.headless, "no window and no sound; a virtual clock");
  app.add_option("--keys", keys, "scripted keys for headless runs: TICK:KEY pairs separated by commas, "
                                 "KEY one of esc, space, enter or one character")
      ->type_name("LIST");
  auto* cap = app.add_option("--capture", capture, "headless, writing frame_NNNNNN.png per tick and music.wav")
                  ->type_name("DIR");
  // The video recorder's options.
  std::string record, size;
  auto* rec = app.add_option("--record", record, "headless, encoding to a video file (.mp4, .mkv, .webm): "
                                                 "1280 x 960, 30 frames per second, the music in sync")
                  ->type_name("FILE");
  app.add_option("--size", size, "the video's size (even numbers; default 1280x960)")->type_name("WxH")->needs(rec);
  app.add_flag("--lossless", o.lossless, "with --record to .mkv: FFV1 and FLAC")->needs(rec);
  auto* from = app.add_option("--from", o.from, "first tick to capture or record (default 1)")->type_name("T")
      ->check(CLI::Validator(CLI::PositiveNumber).description(""));
  auto* to = app.add_option("--to", o.to, "last tick to capture or record (default: the end of the show)")
      ->type_name("T")->check(CLI::Validator(CLI::PositiveNumber).description(""));
  app.add_flag("--timedemo", o.timedemo, "headless; print per part milliseconds per frame");
  app.set_version_flag("--version", "seitseman " SEITSEMAN_VERSION);
  try {
    app.parse(argc, argv);
    if (!keys.empty()) {
      const std::string problem = ParseKeys(keys, o.keys);
      if (!problem.empty()) throw CLI::ValidationError("--keys", problem);
    }
    if (o.from > o.to) throw CLI::ValidationError("--from", "--from is after --to");
    if ((from->count() || to->count()) && !cap->count() && !rec->count())
      throw CLI::ValidationError(from->count() ? "--from" : "--to", "needs --capture or --record");
    if (!size.empty()) {
      const std::string problem = ParseSize(size, o.record_width, o.record_height);
      if (!problem.empty()) throw CLI::ValidationError("--size", problem);
    }
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  o.capture = capture;
  o.record = record;
  if (!capture.empty() || !record.empty() || o.timedemo || !o.keys.empty()) o.headless = true;
  return std::nullopt;
}
