// The picture tool's subcommands: import, export, info and table.
#include "commands.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "common.h"
#include "driver/driver.h"
#include "files/safe_file.h"
#include "image/bitmap.h"
#include "morph/morph.h"
#include "picture_files.h"

namespace pzx {

namespace {

// An empty problem stays empty, so any result can be wrapped. Otherwise the path is put in front:
// "cannot be read" becomes "a.png: cannot be read".
std::string Named(const fs::path& file, const std::string& problem) {
  return problem.empty() ? problem : file.string() + ": " + problem;
}

// A pixel's colour as the show holds it: 6 bits a component, packed.
uint32_t SixBitKey(material::Rgb c) { return uint32_t(c.r >> 2) << 12 | uint32_t(c.g >> 2) << 6 | uint32_t(c.b >> 2); }

// When the opaque pixels of the pictures hold no more 6-bit colours than
// entries first..last can take (entry 0 staying black when it is among
// them), a palette of exactly those colours, in the order of their packed
// values; nothing when they do not fit and the quantiser must choose.
std::optional<material::Palette> ExactPalette(const std::vector<const material::Picture*>& pictures, int first,
                                              int last) {
  // The set keeps the keys sorted, which gives the palette its order by packed value. For example,
  // (255,128,0) packs as 63<<12 | 32<<6 = 260096.
  std::set<uint32_t> colours;
  // first=16, last=31 gives room for 16 colours in entries 16 to 31. When first is 0, one place of
  // the room is taken by black in entry 0.
  const size_t room = size_t(last - first + 1);
  for (const material::Picture* p : pictures) {
    for (size_t i = 0; i < p->px.size(); ++i) {
      // Pixels with alpha below 128 count as transparent. MapExactly uses the same threshold.
      if (p->alpha[i] < 128) continue;
      const uint32_t key = SixBitKey(p->px[i]);
      if (first == 0 && key == 0) continue;  // black is entry 0
      // Only new colours are counted. The search gives up at the first colour that does not fit.
      // With first=0 and last=3, three non-black colours fill entries 1 to 3, and a fourth gives
      // 4+1 > 4, so no exact palette is made.
      if (colours.insert(key).second && colours.size() + (first == 0) > room) return std::nullopt;
    }
  }
  // The palette starts all zero, so entry 0 and every unused entry are black.
  material::Palette palette{};
  int entry = first == 0 ? 1 : first;
  for (uint32_t key : colours) {
    // Each key is unpacked back into its three 6-bit components.
    palette[3 * entry] = uint8_t(key >> 12);
    palette[3 * entry + 1] = uint8_t(key >> 6 & 63);
    palette[3 * entry + 2] = uint8_t(key & 63);
    ++entry;
  }
  return palette;
}

// Each opaque pixel to the entry holding its 6-bit colour, transparent ones to 0.
std::vector<uint8_t> MapExactly(const material::Picture& picture, const material::Palette& palette, int first,
                                int last) {
  std::map<uint32_t, uint8_t> entries;
  // Entries are filled from last down to first, so when several entries hold one colour, the
  // lowest entry wins. The zero entries that are unused all read as black, so black maps to the
  // lowest black entry.
  for (int i = last; i >= first; --i) {
    entries[uint32_t(palette[3 * i]) << 12 | uint32_t(palette[3 * i + 1]) << 6 | palette[3 * i + 2]] = uint8_t(i);
  }
  std::vector<uint8_t> out(picture.px.size(), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    // at() throws if an opaque colour is missing. The palette from ExactPalette holds every opaque
    // colour of the joined picture, and black maps to entry 0 when first is 0.
    if (picture.alpha[i] >= 128) out[i] = entries.at(SixBitKey(picture.px[i]));
  }
  return out;
}

}  // namespace

std::string Import(const ImportRequest& r) {
  if (r.inputs.empty()) return "no picture to import";
  // Entries outside 0 to 255, or a first entry after the last, are refused before any file is
  // read.
  if (r.first < 0 || r.last > 255 || r.first > r.last) {
    return "entries " + std::to_string(r.first) + " to " + std::to_string(r.last) + " are not a range within 0 to 255";
  }
  std::vector<material::Picture> pictures(r.inputs.size());
  int width = 0;
  for (size_t i = 0; i < r.inputs.size(); ++i) {
    if (auto p = ReadPicture(r.inputs[i], pictures[i]); !p.empty()) return Named(r.inputs[i], p);
    // Every input must match the first picture's height, because the pictures are joined side by
    // side.
    if (pictures[i].h != pictures[0].h) {
      return Named(r.inputs[i], "is " + std::to_string(pictures[i].h) + " pixels high, the first picture " +
                                    std::to_string(pictures[0].h) + "; pictures side by side need one height");
    }
    width += pictures[i].w;
    // The running width is checked after each input, so the input that overflows is the one named.
    // The pixel count is computed in 64 bits.
    if (width > kMaxSide || int64_t{width} * pictures[0].h > kMaxPzxPixels) {
      return Named(r.inputs[i], "makes the picture wider than a PZX file can hold");
    }
  }
  material::Picture joined(width, pictures[0].h);
  int at = 0;
  for (const auto& p : pictures) {
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        joined.at(at + x, y) = p.at(x, y);
        // The alpha rows are indexed by hand: the joined picture's rows are width pixels long, and
        // each source's rows are p.w long.
        joined.alpha[size_t(y) * width + at + x] = p.alpha[size_t(y) * p.w + x];
      }
    }
    at += p.w;
  }

  std::array<uint8_t, 768> palette8;
  material::Palette palette;
  bool exact = false;
  // With --palette, the file's 8-bit palette is written unchanged. Only its 6-bit form is used for
  // mapping, and --with is not read.
  if (!r.palette_from.empty()) {
    PzxFile from;
    if (auto p = ReadPzxFile(r.palette_from, from); !p.empty()) return Named(r.palette_from, p);
    palette8 = from.palette8;
    palette = SixBit(palette8);
  } else {
    // The --with pictures only shape the palette. Their pixels are never written out.
    std::vector<material::Picture> extra(r.with.size());
    material::QuantiseRequest q;
    q.pictures.push_back(&joined);
    for (size_t i = 0; i < r.with.size(); ++i) {
      if (auto p = ReadPicture(r.with[i], extra[i]); !p.empty()) return Named(r.with[i], p);
      q.pictures.push_back(&extra[i]);
    }
    if (auto fits = ExactPalette(q.pictures, r.first, r.last)) {
      palette = *fits;
      exact = true;
    } else {
      // With first at 0, the quantiser is told to keep entry 0 black.
      if (r.first == 0) q.fixed = {{0, {0, 0, 0}}};
      q.first = r.first;
      q.last = r.last;
      palette = material::Quantise(q);
    }
    palette8 = EightBit(palette);
  }
  // Transparent pixels become entry 0, which the show's blits skip.
  const auto pixels = exact ? MapExactly(joined, palette, r.first, r.last)
                            : material::MapPicture(joined, palette, r.first, r.last, r.dither, 0);
  // WriteFileSafely writes the encoded PZX bytes, and any problem it has is returned as the
  // result.
  return WriteFileSafely(r.output, EncodePzx(pixels.data(), width, joined.h, palette8.data()));
}

// The picture is written with its palette in 6-bit form, so the PNG shows the colours the show
// uses.
std::string Export(const fs::path& input, const fs::path& output) {
  PzxFile in;
  if (auto p = ReadPzxFile(input, in); !p.empty()) return Named(input, p);
  return WritePalettedPng(output, in.pixels, in.w, in.h, SixBit(in.palette8));
}

namespace {

std::string DescribePicture(const fs::path& file, std::string& d) {
  PzxFile in;
  if (auto p = ReadPzxFile(file, in); !p.empty()) return Named(file, p);
  // Colours are counted at 6 bits, so two entries that differ only in their two low bits count as
  // one colour.
  const material::Palette pal = SixBit(in.palette8);
  std::set<int> colours;
  for (int i = 0; i < 256; ++i) colours.insert(pal[3 * i] << 12 | pal[3 * i + 1] << 6 | pal[3 * i + 2]);
  std::vector<bool> used(256);
  for (uint8_t v : in.pixels) used[v] = true;
  d = "picture " + std::to_string(in.w) + " x " + std::to_string(in.h) + ", palette of " +
      std::to_string(colours.size()) + " distinct colours, " + std::to_string(std::count(used.begin(), used.end(), true)) +
      " entries used, ";
  // The description ends with one of three cases: a file that decodes whole, pixel codes that end
  // short, or the palette_off text.
  if (in.whole) {
    d += "decodes whole";
  } else if (in.missing > 0) {
    d += "the pixel codes end " + std::to_string(in.missing) + " pixels short (they show as entry 255)";
  } else {
    d += in.palette_off;
  }
  return {};
}

std::string DescribeMesh(const fs::path& file, const std::vector<uint8_t>& bytes, std::string& d) {
  auto count = [](const Morph& m, int what) {
    int n = 0;
    for (int i = 0; i < kMorphSlots; ++i) {
      // The lambda counts points, lines or triangles for 0, 1 or 2 respectively. A point counts by
      // its plane-0 slot.
      n += what == 0 ? m.points[i][0] != nullptr : what == 1 ? m.lines[i] != nullptr : m.polys[i] != nullptr;
    }
    return n;
  };
  // The 1 x 1 size is only a starting point. The size described below is maxx and maxy as they
  // stand after FromBytes.
  Morph m(1, 1);
  if (auto p = m.FromBytes(bytes); !p.empty()) return Named(file, "a damaged morph mesh: " + p);
  // The stored triangle count is the little-endian 16-bit value at bytes 16 and 17. A file shorter
  // than 20 bytes counts as storing 0.
  const int stored = bytes.size() >= 20 ? int(bytes[16] | bytes[17] << 8) : 0;
  const int points = count(m, 0), lines = count(m, 1), polys = count(m, 2);
  int outside = 0, folds = 0;
  for (int i = 0; i < kMorphSlots; ++i) {
    if (!m.points[i][0]) continue;
    for (int plane = 0; plane < 2; ++plane) {
      const M_Point& p = *m.points[i][plane];
      // Each plane is checked on its own, so a point that lies outside both pictures adds 2.
      outside += p.x < 0 || p.y < 0 || p.x >= m.maxx || p.y >= m.maxy;
    }
  }
  for (int k = 0; k < kMorphSlots; ++k) folds += m.polys[k] && Folds(m, k);
  d = "morph mesh " + std::to_string(m.maxx) + " x " + std::to_string(m.maxy) + ", " + std::to_string(points) +
      " points, " + std::to_string(lines) + " lines, " + std::to_string(polys) + " triangles";
  if (stored != polys) d += ", " + std::to_string(stored - polys) + " improper triangles dropped on loading";
  if (outside) d += ", " + std::to_string(outside) + " point positions outside the pictures";
  if (folds) d += ", " + std::to_string(folds) + " triangles fold between the two pictures";
  return {};
}

}  // namespace

std::string Info(const fs::path& file, std::string& d) {
  std::error_code ec;
  // A directory counts as "not a regular file". A missing path counts as "no such file".
  if (!fs::is_regular_file(file, ec)) return Named(file, fs::exists(file, ec) ? "not a regular file" : "no such file");
  const auto size = fs::file_size(file, ec);
  std::string ext = file.extension().string();
  // The extension is lowercased, so "PIC.PZX" is treated the same as "pic.pzx".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".pzx") return DescribePicture(file, d);
  if (ext == ".png" || ext == ".pcx") {
    return Named(file, "a picture of another program, not one of the show's files; import it first");
  }
  // A file is taken as a colour table by its size alone. Its contents are not checked.
  if (size == size_t(kColourTableBytes)) {
    d = "colour-mixing table of 32768 bytes";
    return {};
  }
  // Any file left after these checks is read whole and parsed as a morph mesh. Files too big for a
  // mesh are refused before reading.
  if (size > kMorphMaxFileBytes) {
    return Named(file, "a file of " + std::to_string(size) + " bytes is neither a colour table (" +
                           std::to_string(kColourTableBytes) + " bytes) nor a morph mesh (at most " +
                           std::to_string(kMorphMaxFileBytes) + " bytes)");
  }
  std::vector<uint8_t> bytes(size);
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    const size_t got = std::fread(bytes.data(), 1, size, f);
    std::fclose(f);
    if (got != size) return Named(file, "cannot be read");
  } else {
    return Named(file, "cannot be read");
  }
  return DescribeMesh(file, bytes, d);
}

std::string Table(const fs::path& palette_file, const fs::path& output, int first, int last) {
  // This check repeats the range rule for callers that do not go through main's EntryRangeProblem.
  if (first < 0 || last > 255 || first > last) return "entries are not a range within 0 to 255";
  PzxFile in;
  if (auto p = ReadPzxFile(palette_file, in); !p.empty()) return Named(palette_file, p);
  return WriteFileSafely(output, material::ColourTable(SixBit(in.palette8), first, last));
}

}  // namespace pzx
