// seitseman-material DIR: writes every data file the show reads into DIR.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "generators.h"
#include "icon.h"

// The two icon modes are checked first because they take two arguments. Every other use needs
// exactly one.
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icons") {
    const std::string error = material::MakeIconTheme(argv[2]);
    if (!error.empty()) {
      std::fprintf(stderr, "seitseman-material: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--icon") {
    const std::string error = material::MakeIcon(argv[2], 256);
    if (!error.empty()) {
      std::fprintf(stderr, "seitseman-material: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  // With "--help" the usage goes to stdout and the exit status is 0. With a wrong argument count
  // it goes to stderr and the status is 2.
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: seitseman-material DIR\n"
                 "       seitseman-material --icon FILE.png|FILE.svg\n"
                 "       seitseman-material --icons DIR\n"
                 "Writes every data file of the show into DIR, or the program's icon (256 x 256\n"
                 "pixels, or as vector), or the icon in every size of an icon theme under DIR/hicolor.\n");
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing. A directory that
  // already exists is not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "seitseman-material: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // The first generator that throws ends the run with status 1. Files that earlier generators
  // already wrote stay in DIR.
  for (const auto& [name, make] : material::Generators()) {
    try {
      make(dir);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "seitseman-material: %s: %s\n", name, e.what());
      return 1;
    }
  }
  return 0;
}
