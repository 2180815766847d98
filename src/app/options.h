// The command line of the show.
#pragma once

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/whole_number.h"
#include "platform/headless.h"

struct ShowOptions {
  std::filesystem::path data;  // --data; empty: looked for (see main)
  bool fullscreen = false;
  int scale = 0;  // 0: the largest integer multiple that fits
  bool no_aspect = false;
  bool mute = false;
  int part = 1;
  bool headless = false;
  std::vector<ScriptedKey> keys;
  std::filesystem::path capture;
  int from = 1;
  int to = INT_MAX;
  bool timedemo = false;
  std::filesystem::path record;  // empty: no recording
  int record_width = 0;          // --size; 0: the default
  int record_height = 0;
  bool lossless = false;
  int quality = -1;              // --quality; -1: the format's default
  bool study = false;            // the study player in a window
  int at = 0;                    // --at: the timeline tick it opens paused at (0: plays from the start)
};

// Parses the command line. Returns an exit status when the program should
// end at once (0 after --help or --version, 2 after a wrong command line,
// with the text printed), or nothing when the show should run.
std::optional<int> ParseOptions(int argc, char** argv, ShowOptions& options);

// Parses "1280x960" (even numbers, 320x200 to 7680x4320); returns an empty
// string or the problem.
std::string ParseSize(const std::string& text, int& width, int& height);

// Parses "120:esc,400:space,500:a"; returns an empty string or the problem.
std::string ParseKeys(const std::string& list, std::vector<ScriptedKey>& keys);
