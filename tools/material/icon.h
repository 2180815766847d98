// The program's desktop icon: the tunnel seen end-on, a 7 at its far end.
#pragma once

#include <filesystem>
#include <string>

namespace material {

// The pixel sizes a desktop asks for, each installed as a PNG.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Draws the icon into a file: as vector SVG when the name ends in ".svg",
// else as a size x size PNG. The same bytes on every run. Returns an empty
// string or the reason it could not be written, naming the file.
std::string MakeIcon(const std::filesystem::path& file, int size);

// The icon theme's tree under dir: hicolor/NxN/apps/seitseman.png for every
// size and hicolor/scalable/apps/seitseman.svg.
std::string MakeIconTheme(const std::filesystem::path& dir);

}  // namespace material
