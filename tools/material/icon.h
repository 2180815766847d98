// The program's desktop icon: the tunnel seen end-on, a 7 at its far end.
#pragma once

#include <filesystem>
#include <string>

namespace material {

// Draws the icon, size x size pixels, as a PNG file; returns an empty string
// or the reason it could not be written, naming the file.
std::string MakeIcon(const std::filesystem::path& file, int size);

}  // namespace material
