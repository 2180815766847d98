// The command line of the show, parsed with CLI11: options, their checks and the help text.
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <sstream>

#include "app/parts.h"
#include "app/timeline.h"

#ifndef SEITSEMAN_VERSION
// Used when the build defines no version of its own.
#define SEITSEMAN_VERSION "0.1.0"
#endif

namespace {

// The help text after the options: the parts, the keys, the data, the exit
// statuses.
std::string Footer() {
  std::string text = "Parts:\n";
  // The line buffer holds 128 bytes, and snprintf cuts a longer line short; the precision
  // arguments print the name and the description by their lengths, and the name is padded to 14
  // columns.
  for (const Part& p : kParts) {
    char line[128];
    std::snprintf(line, sizeof line, "  %d %-14.*s %.*s\n", p.number, static_cast<int>(p.name.size()), p.name.data(),
                  static_cast<int>(p.description.size()), p.description.data());
    text += line;
  }
  return text + "\n" +
    "Keys:\n"
    "  Esc              ends the show\n"
    "  any other key    ends the current part\n"
    "  F11, Alt+Enter   full screen on and off\n"
    "  F12              saves a screenshot seitseman-NNNN.png in the folder the show was started in\n"
    "  Closing the window, Ctrl+C, SIGTERM and SIGHUP end the show like Esc.\n"
    "\n"
    "With --study instead: Space pause and play; Right and Left one frame on or back (playing:\n"
    "  5 seconds), with Shift 10 seconds; Page Down the next part, Page Up this part's start;\n"
    "  Home and End the first and last frame; 1 to 7 a part; - and + (or [ and ]) the speed;\n"
    "  Tab the overlay; Esc quits. A moment is a tick of the whole show or PART:TICK.\n"
    "\n"
    "Data: the folder given with --data; otherwise the current folder, the data folder of the\n"
    "build or the installed one, whichever first holds the show's files.\n"
    "\n"
    "Exit status: 0 after the whole show or Esc, 1 after a fatal error (a missing or damaged\n"
    "data file, output that could not be written), 2 after a wrong command line.";
}

// "1 yard, 2 water, ..., 7 tunnel"
std::string PartList() {
  std::string list;
  for (const Part& p : kParts) {
    // The separator goes only before the second and later items.
    if (!list.empty()) list += ", ";
    list += std::to_string(p.number) + " " + std::string(p.name);
  }
  return list;
}

// A wrong command line, said as a sentence.
struct UsageError {
  std::string message;
};

// Options that take a value, and what a user is told when it is missing.
struct ValueNeed {
  const char* option;
  const char* needs;
};
// NeedsValue looks options up here; an option missing from this table gets the general wording.
constexpr ValueNeed kValueNeeds[] = {
    {"--data", "a folder"},      {"--scale", "a number"},   {"--part", "a number"},
    {"--keys", "a list of TICK:KEY pairs, such as 120:esc,400:space"},
    {"--capture", "a folder"}, {"--from", "a tick number"}, {"--to", "a tick number"},
    {"--record", "a file name ending in .mp4, .mkv or .webm"}, {"--size", "a size such as 1280x960"},
    {"--quality", "a number"},
    {"--at", "a moment: a tick, or PART:TICK such as 5:600"},
};

std::string NeedsValue(const std::string& option) {
  for (const ValueNeed& v : kValueNeeds) {
    if (option == v.option) return option + " needs " + v.needs;
  }
  return option + " needs a value";
}

// A whole number option, read in decimal.
struct NumberOption {
  const char* name;
  int lo;
  int hi;
  const char* range;  // lo and hi as a person would say them
  int* target;
  // The raw text CLI11 stores; only Check reads it, after parsing, so range errors get this
  // program's wording.
  std::string text = {};
  // Set when the option is added; if it stays null, Check treats the option as not given.
  CLI::Option* option = nullptr;

  void Check() {
    // An option not on the command line leaves *target at its default.
    if (!option || option->count() == 0) return;
    // A value that begins with -- is reported as a missing value, not as a bad number.
    if (text.empty() || text.rfind("--", 0) == 0) throw UsageError{NeedsValue(name)};
    const auto value = ParseWholeNumber(text, lo, hi);
    // For example "--scale 20" gives "--scale must be a whole number from 1 to 16 (not '20')".
    if (!value) throw UsageError{std::string(name) + " must be a whole number " + range + " (not '" + text + "')"};
    *target = *value;
  }
};

}  // namespace

// Returns an empty string on success, otherwise the first problem found, and the pairs before that
// problem are already in keys; items are split at commas, so "1:a,,2:b" fails on the empty item,
// which has no colon.
std::string ParseKeys(const std::string& list, std::vector<ScriptedKey>& keys) {
  if (list.empty()) return "an empty list; give TICK:KEY pairs such as 120:esc";
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) return "'" + item + "' is not TICK:KEY";
    const std::string tick_text = item.substr(0, colon);
    // Only the first colon splits the item, so "5::" gives the key ':' and "5:a:b" gives "a:b",
    // which then fails as longer than one character.
    const std::string key = item.substr(colon + 1);
    ScriptedKey k;
    const auto tick = ParseWholeNumber(tick_text, 0, INT_MAX);
    if (!tick) return "'" + tick_text + "' is not a tick number";
    k.tick = *tick;
    // Named keys map to their ASCII codes; a single character must be printable and not a space
    // (33 to 126) and is used as its own code.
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

// Returns an empty string on success, otherwise a message; when it fails, width and height may
// already hold parsed values.
std::string ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  const auto number = [](const std::string& t, int& v) {
    const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Every character must be consumed and a leading minus is refused, so "1280x", "12a0x960" and
    // "-2x4" all fail.
    return err == std::errc() && end == t.data() + t.size() && !t.empty() && t[0] != '-';
  };
  if (x == std::string::npos || !number(text.substr(0, x), width) || !number(text.substr(x + 1), height))
    return "'" + text + "' is not WIDTHxHEIGHT";
  // The range is checked before evenness, so "321x199" is reported as out of range.
  if (width < 320 || height < 200 || width > 7680 || height > 4320)
    return "'" + text + "' is outside 320x200 to 7680x4320";
  // For example 1281x960 passes the range check but fails here.
  if (width % 2 || height % 2) return "'" + text + "': the width and height must be even";
  return {};
}

// Returns nothing when the show should run, otherwise the exit status: 0 after --help or
// --version, 2 after a wrong command line.
std::optional<int> ParseOptions(int argc, char** argv, ShowOptions& o) {
  CLI::App app{"Seitsemän: a real-time audiovisual show in seven parts.", "seitseman"};
  app.footer(Footer());
  // Unknown arguments are kept instead of failing the parse, so they can be reported in the
  // program's own words below.
  app.allow_extras();
  // A repeated option keeps its last value.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string data;
  std::string keys;
  std::string capture;
  // Must outlive numbers, whose range points into it.
  const std::string part_range = "from 1 to " + std::to_string(kPartCount);
  // Numbers are taken as text and checked after parsing, in this order; the references below
  // depend on these positions.
  NumberOption numbers[] = {
      {"--scale", 1, 16, "from 1 to 16", &o.scale},
      {"--part", 1, kPartCount, part_range.c_str(), &o.part},
      {"--from", 1, INT_MAX, "of 1 or more", &o.from},
      {"--to", 1, INT_MAX, "of 1 or more", &o.to},
      // The widest range of the encoders; the recorder checks each format's own.
      {"--quality", 0, 63, "from 0 to 63", &o.quality},
  };
  NumberOption& scale = numbers[0];
  NumberOption& part = numbers[1];
  NumberOption& from = numbers[2];
  NumberOption& to = numbers[3];
  NumberOption& quality = numbers[4];

  auto* data_option = app.add_option("--data", data, "read the data files from DIR (default: see Data below)")
                          ->type_name("DIR");
  app.add_flag("--fullscreen", o.fullscreen, "start full screen");
  scale.option = app.add_option("--scale", scale.text,
                                "window size as a multiple of the screen, 1 to 16 (default: the largest that fits)")
                     ->type_name("N");
  app.add_flag("--no-aspect", o.no_aspect, "square pixels instead of the 4:3 picture");
  app.add_flag("--mute", o.mute, "no music, no audio device");
  part.option = app.add_option("--part", part.text, "start at part N: " + PartList())
                    ->type_name("N");
  app.add_flag("--headless", o.headless, "no window and no sound; a virtual clock");
  auto* keys_option = app.add_option("--keys", keys,
                                     "scripted keys for headless runs: TICK:KEY pairs separated by commas, "
                                     "KEY one of esc, space, enter or one character")
                          ->type_name("LIST");
  auto* capture_option =
      app.add_option("--capture", capture, "headless, writing frame_NNNNNN.png per tick and music.wav into DIR")
          ->type_name("DIR");
  // The video recorder's options.
  std::string record, size;
  auto* record_option = app.add_option("--record", record, "headless, encoding to a video file (.mp4, .mkv, .webm): "
                                                           "1280 x 960, 30 frames per second, the music in sync")
                            ->type_name("FILE");
  auto* size_option = app.add_option("--size", size, "the video's size (even numbers; default 1280x960)")
                          ->type_name("WxH");
  auto* lossless_option = app.add_flag("--lossless", o.lossless, "with --record to .mkv: FFV1 and FLAC");
  quality.option = app.add_option("--quality", quality.text,
                                  "with --record: the encoder's constant quality, lower is better and larger "
                                  "(H.264 0 to 51, default 16; VP9 0 to 63, default 20)")
                       ->type_name("N");
  from.option = app.add_option("--from", from.text,
                               "headless: first tick to capture, record or time (default 1; the show still "
                               "plays from the start of the part)")
                    ->type_name("T");
  to.option = app.add_option("--to", to.text,
                             "headless: last tick to capture, record or time; the run ends after it as after Esc "
                             "(default: the end of the show)")
                  ->type_name("T");
  app.add_flag("--timedemo", o.timedemo, "headless; print per part milliseconds per frame");
  auto* study_option = app.add_flag("--study", o.study,
                                    "the study player in a window: pause, step, slow motion, seek (keys below)");
  std::string at;
  auto* at_option = app.add_option("--at", at, "with --study: open paused at MOMENT, a tick or PART:TICK")
                        ->type_name("MOMENT");
  app.set_version_flag("--version", "seitseman " SEITSEMAN_VERSION);

  try {
    // The inner try turns a missing value into this program's wording; every other CLI11 error
    // reaches the outer handlers.
    try {
      app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& e) {
      // "--part: 1 required N missing": the option was given no value.
      const std::string what = e.what();
      // The text before the first colon is taken as the option's name.
      throw UsageError{NeedsValue(what.substr(0, what.find(':')))};
    }
    if (const auto extras = app.remaining(); !extras.empty()) {
      const std::string& first = extras.front();
      // Only the first extra is reported: a leading dash means an unknown option, anything else a
      // stray word.
      throw UsageError{first.rfind("-", 0) == 0 ? "there is no option " + first
                                                : "'" + first + "' is not an option (options begin with --)"};
    }
    // The first number out of range throws, so the ones after it are not checked.
    for (NumberOption& n : numbers) n.Check();
    if (data_option->count()) {
      if (data.empty()) throw UsageError{NeedsValue("--data")};
      std::error_code ec;
      // The error_code form does not throw, and both a missing path and a plain file count as no
      // folder.
      if (!std::filesystem::is_directory(data, ec)) throw UsageError{"--data: there is no folder " + data};
      o.data = data;
    }
    if (capture_option->count() && capture.empty()) throw UsageError{NeedsValue("--capture")};
    if (record_option->count() && record.empty()) throw UsageError{NeedsValue("--record")};
    if (keys_option->count()) {
      const std::string problem = ParseKeys(keys, o.keys);
      if (!problem.empty()) throw UsageError{"--keys: " + problem};
    }
    // Any of these makes the run headless, matching what is set on o.headless at the end.
    const bool headless = o.headless || o.timedemo || !capture.empty() || !record.empty() || !o.keys.empty();
    if ((from.option->count() || to.option->count()) && !headless)
      throw UsageError{"--from and --to go with a headless run: --headless, --timedemo, --capture or --record"};
    // This comparison is made even when neither option was given, using their defaults.
    if (o.from > o.to)
      throw UsageError{"--from " + std::to_string(o.from) + " is after --to " + std::to_string(o.to)};
    // When several of these are given without --record, --size is named first, then --lossless.
    if ((size_option->count() || lossless_option->count() || quality.option->count()) && record.empty())
      throw UsageError{std::string(size_option->count()       ? "--size"
                                   : lossless_option->count() ? "--lossless"
                                                              : "--quality") +
                       " goes with --record"};
    // o.lossless has already been set from its flag during parsing.
    if (quality.option->count() && o.lossless) throw UsageError{"--quality does not go with --lossless"};
    if (at_option->count()) {
      if (!o.study) throw UsageError{"--at goes with --study"};
      // As with the numbers, a value beginning with -- counts as missing.
      if (at.empty() || at.rfind("--", 0) == 0) throw UsageError{NeedsValue("--at")};
      const ParsedMoment moment = ParseMoment(at);
      if (!moment.error.empty()) throw UsageError{"--at: " + moment.error};
      o.at = moment.tick;
    }
    if (study_option->count()) {
      // Of these, the first one given in this list's order is the one reported.
      for (const char* other : {"--headless", "--capture", "--record", "--keys", "--timedemo", "--part"}) {
        if (app.count(other)) {
          throw UsageError{std::string("--study does not go with ") + other +
                           (std::string(other) == "--part" ? " (--at PART:1 opens at a part)" : "")};
        }
      }
    }
    // Without --size, the record width and height stay at their defaults in o.
    if (size_option->count()) {
      if (size.empty()) throw UsageError{NeedsValue("--size")};
      const std::string problem = ParseSize(size, o.record_width, o.record_height);
      if (!problem.empty()) throw UsageError{"--size: " + problem};
    }
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or version text and returns 0.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::fprintf(stderr, "seitseman: %s\nseitseman --help lists the options.\n", e.what());
    // Any other CLI11 error prints CLI11's own message.
    return 2;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "seitseman: %s.\nseitseman --help lists the options.\n", e.message.c_str());
    return 2;
  }
  // Copied only after every check has passed, so a failed parse leaves o.capture and o.record
  // untouched.
  o.capture = capture;
  o.record = record;
  // --capture, --record, --timedemo or --keys each imply --headless.
  if (!capture.empty() || !record.empty() || o.timedemo || !o.keys.empty()) o.headless = true;
  return std::nullopt;
}
