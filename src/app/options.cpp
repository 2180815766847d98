// The command line of the show, parsed with CLI11.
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
  app.add_option("--from", o.from, "first tick to capture (default 1)")->type_name("T")->needs(cap)
      ->check(CLI::Validator(CLI::PositiveNumber).description(""));
  app.add_option("--to", o.to, "last tick to capture (default: the end of the show)")->type_name("T")->needs(cap)
      ->check(CLI::Validator(CLI::PositiveNumber).description(""));
  app.add_flag("--timedemo", o.timedemo, "headless; print per part milliseconds per frame");
  app.set_version_flag("--version", "seitseman " SEITSEMAN_VERSION);
  try {
    app.parse(argc, argv);
    if (!keys.empty()) {
      const std::string problem = ParseKeys(keys, o.keys);
      if (!problem.empty()) throw CLI::ValidationError("--keys", problem);
    }
    if (o.from > o.to) throw CLI::ValidationError("--from", "--from is after --to");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  o.capture = capture;
  if (!capture.empty() || o.timedemo || !o.keys.empty()) o.headless = true;
  return std::nullopt;
}
