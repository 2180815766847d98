// The subcommands of seitseman-pzx as functions: each returns an empty
// string, or one line naming the file at fault and its problem, and on
// failure leaves no output file behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pzx {

namespace fs = std::filesystem;

struct ImportRequest {
  std::vector<fs::path> inputs;  // placed side by side, all of one height
  fs::path output;
  fs::path palette_from;         // empty: make a new palette
  std::vector<fs::path> with;    // further pictures the new palette covers
  bool dither = false;
  int first = 0, last = 255;     // the entries the picture may use
};

// Pictures (PNG or 256-colour PCX) to one PZX file: on a new palette (entry
// 0 black) holding the pictures' own colours at 6 bits when they fit in the
// entries the picture may use, else made by the material generator's
// quantiser; or on the palette of an existing PZX file, copied byte for byte.
std::string Import(const ImportRequest& request);
// A PZX file to an 8-bit paletted PNG in the colours the show shows.
std::string Export(const fs::path& input, const fs::path& output);
// A description of a picture, colour table or morph mesh, one line. Returns
// the problem instead when the file is damaged.
std::string Info(const fs::path& file, std::string& description);
// The 32768-byte colour-mixing table of a PZX file's palette.
std::string Table(const fs::path& palette_file, const fs::path& output, int first = 0, int last = 255);

}  // namespace pzx
