// The picture tool's subcommands: PNG and PCX in, PZX and PNG out, tables,
// descriptions, and refusals that name the file and leave nothing behind.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "commands.h"
#include "common.h"
#include "image/bitmap.h"
#include "morph/morph.h"
#include "picture_files.h"

namespace fs = std::filesystem;

namespace {

class PzxTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  fs::path P(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(P(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(P(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Only the named files are in the folder: nothing partial was left.
  void ExpectOnly(std::set<std::string> names) const {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_)) found.insert(e.path().filename().string());
    EXPECT_EQ(found, names);
  }
  // An RGBA PNG.
  void WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) const {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, P(name).c_str(), 0, rgba.data(), 0, nullptr));
  }
  fs::path dir_;
};

// A palette of 6-bit greys and pure colours, stored as a PZX tail.
std::array<uint8_t, 768> TestPalette8() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < 256; ++i) {
    const int v = (i % 64) * 4;
    p[3 * i] = uint8_t(i < 64 || i >= 192 ? v : i < 128 ? v : 0);
    p[3 * i + 1] = uint8_t(i < 64 || i >= 192 ? v : i < 128 ? 0 : v);
    p[3 * i + 2] = uint8_t(i < 64 ? v : 0);
  }
  return p;
}

// A 256-colour PCX: window xmin..xmin+w-1 by h, scan lines of `line` bytes.
std::vector<uint8_t> Pcx(int xmin, int w, int h, int line, const std::vector<uint8_t>& codes, bool palette = true) {
  std::vector<uint8_t> f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = 1;
  const int xmax = xmin + w - 1;
  f[4] = uint8_t(xmin), f[8] = uint8_t(xmax), f[9] = uint8_t(xmax >> 8), f[10] = uint8_t(h - 1);
  f[66] = uint8_t(line);
  for (uint8_t c : codes) f.push_back(c);
  f.push_back(palette ? 12 : 0);
  for (int i = 0; i < 256; ++i) {
    f.push_back(uint8_t(i));
    f.push_back(uint8_t(255 - i));
    f.push_back(uint8_t(i / 2));
  }
  return f;
}

// A PNG file made chunk by chunk, for headers and data no writer makes:
// `raw` is the inflated pixel data (each row opening with its filter byte),
// `before` chunks go between the header and the data.
struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};
std::vector<uint8_t> HandMadePng(uint32_t w, uint32_t h, int depth, int type, const std::vector<uint8_t>& raw,
                                 const std::vector<Chunk>& before = {}, bool interlaced = false) {
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto be32 = [&f](uint32_t v) { f.insert(f.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
  auto chunk = [&](const Chunk& c) {
    be32(uint32_t(c.data.size()));
    const size_t from = f.size();
    f.insert(f.end(), c.type.begin(), c.type.end());
    f.insert(f.end(), c.data.begin(), c.data.end());
    be32(uint32_t(crc32(0, &f[from], uInt(f.size() - from))));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h}) ihdr.insert(ihdr.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  ihdr.insert(ihdr.end(), {uint8_t(depth), uint8_t(type), 0, 0, uint8_t(interlaced)});
  chunk({"IHDR", ihdr});
  for (const Chunk& c : before) chunk(c);
  uLongf packed = compressBound(uLong(raw.size()));
  std::vector<uint8_t> idat(packed);
  compress(idat.data(), &packed, raw.data(), uLong(raw.size()));
  idat.resize(packed);
  chunk({"IDAT", idat});
  chunk({"IEND", {}});
  return f;
}

TEST_F(PzxTool, ReadsPcxOfCommonProgramsAndRefusesOthers) {
  // 3 x 2 window starting at column 4, lines padded to 4 bytes; a run of 2.
  Write("ok.pcx", Pcx(4, 3, 2, 4, {7, 0xC2, 9, 0, 0xC1, 200, 1, 2, 0}));
  material::Picture pic;
  ASSERT_EQ(pzx::ReadPicture(P("ok.pcx"), pic), "");
  ASSERT_EQ(pic.w, 3);
  ASSERT_EQ(pic.h, 2);
  const int want[6] = {7, 9, 9, 200, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pic.px[i], (material::Rgb{uint8_t(want[i]), uint8_t(255 - want[i]), uint8_t(want[i] / 2)})) << i;

  auto with_header = [](std::vector<uint8_t> f, size_t at, uint8_t v) {
    f[at] = v;
    return f;
  };
  // 16-bit header fields set to the given values.
  auto with_fields = [](std::vector<uint8_t> f, std::initializer_list<std::pair<size_t, int>> fields) {
    for (auto [at, v] : fields) f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8);
    return f;
  };
  const std::vector<uint8_t> good = Pcx(0, 2, 2, 2, {1, 2, 3, 4});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"deep.pcx", with_header(good, 3, 24), "only 256-colour PCX"},
      {"planes.pcx", with_header(good, 65, 3), "only 256-colour PCX"},
      {"raw.pcx", with_header(good, 2, 0), "not run-length coded"},
      {"nopal.pcx", Pcx(0, 2, 2, 2, {1, 2, 3, 4}, false), "without a 256-colour palette"},
      {"short.pcx", Pcx(0, 2, 2, 2, {1, 2, 3}), "ends early"},
      {"narrow.pcx", Pcx(0, 4, 2, 2, {1, 2, 3, 4}), "scan lines are shorter"},
      // Headers asking for far more than the file holds are refused before
      // their scan lines are made.
      {"huge.pcx", with_fields(good, {{8, 8191}, {10, 8192}, {66, 8192}}), "PCX picture of 8192 x 8193 pixels is too large"},
      {"long.pcx", with_fields(good, {{10, 65535}, {66, 65535}}), "ends early"},
      {"tiny.pcx", {10, 5, 1, 8}, "too short"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "neither a PNG nor a PCX"},
      {"cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}, "not a usable PNG"},
      // A header of 8192 x 8192 pixels over a few bytes of data is refused
      // before the picture's memory is taken, as are damaged rows.
      {"lying.png", HandMadePng(8192, 8192, 8, 6, std::vector<uint8_t>(1000)), "ends before its 8192 x 8192 pixels"},
      {"filter.png", HandMadePng(2, 2, 8, 0, {0, 1, 2, 9, 3, 4}), "a row with an unknown filter"},
      {"crc.png", [] { auto f = HandMadePng(2, 2, 8, 0, {0, 1, 2, 0, 3, 4}); f[f.size() - 13] ^= 1; return f; }(),
       "fails its checksum"},
      // Whole pixel data, then a file cut before its end or a damaged end:
      // refused before the picture's memory is taken.
      {"tail.png", [] { auto f = HandMadePng(64, 64, 8, 6, std::vector<uint8_t>(64 * (1 + 64 * 4))); f.resize(f.size() - 6); return f; }(),
       "ends before its last chunk"},
      {"iend.png", [] { auto f = HandMadePng(2, 2, 8, 0, {0, 1, 2, 0, 3, 4}); f[f.size() - 1] ^= 1; return f; }(),
       "IEND chunk fails its checksum"},
  };
  std::set<std::string> files;
  for (const auto& c : cases) {
    Write(c.name, c.bytes);
    files.insert(c.name);
    pzx::ImportRequest r;
    r.inputs = {P(c.name)};
    r.output = P("out.pzx");
    const std::string problem = pzx::Import(r);
    EXPECT_NE(problem.find(P(c.name).string() + ": "), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
  pzx::ImportRequest r;
  r.inputs = {P("missing.png")};
  r.output = P("out.pzx");
  EXPECT_NE(pzx::Import(r).find("no such file"), std::string::npos);
  files.insert("ok.pcx");
  ExpectOnly(files);
}

// 16-bit values are read as sRGB and scaled to 8 bits unless a chunk says
// how they are coded; interlaced rows land where they belong.
TEST_F(PzxTool, ReadsSixteenBitPngAsSrgbAndInterlacedPng) {
  auto be16 = [](std::initializer_list<int> values) {
    std::vector<uint8_t> row = {0};  // no filter
    for (int v : values) row.insert(row.end(), {uint8_t(v >> 8), uint8_t(v)});
    return row;
  };
  const std::vector<uint8_t> greys = be16({0, 257, 257 * 127, 32768, 65535});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<material::Rgb> px;
    std::vector<uint8_t> alpha;
  };
  const std::vector<uint8_t> opaque5(5, 255);
  const Case cases[] = {
      {"grey16.png", HandMadePng(5, 1, 16, 0, greys), {{0, 0, 0}, {1, 1, 1}, {127, 127, 127}, {128, 128, 128}, {255, 255, 255}}, opaque5},
      {"srgb16.png", HandMadePng(5, 1, 16, 0, greys, {{"sRGB", {0}}}),
       {{0, 0, 0}, {1, 1, 1}, {127, 127, 127}, {128, 128, 128}, {255, 255, 255}}, opaque5},
      // A gAMA chunk of 1.0 says the values are linear: they are brightened.
      {"linear16.png", HandMadePng(5, 1, 16, 0, greys, {{"gAMA", {0, 1, 0x86, 0xa0}}}),
       {{0, 0, 0}, {20, 20, 20}, {186, 186, 186}, {186, 186, 186}, {255, 255, 255}}, opaque5},
      {"rgb16.png", HandMadePng(1, 1, 16, 2, be16({65535, 32768, 257 * 3})), {{255, 128, 3}}, {255}},
      {"greyalpha16.png", HandMadePng(2, 1, 16, 4, be16({32768, 32768, 65535, 0})), {{128, 128, 128}, {0, 0, 0}}, {128, 0}},
      // 3 x 3 in its seven passes: (0,0) | (2,0) | (0,2) (2,2) | (1,0) (1,2) | row 1.
      {"adam7.png", HandMadePng(3, 3, 8, 0, {0, 10, 0, 12, 0, 30, 32, 0, 11, 0, 31, 0, 20, 21, 22}, {}, true),
       {{10, 10, 10}, {11, 11, 11}, {12, 12, 12}, {20, 20, 20}, {21, 21, 21}, {22, 22, 22}, {30, 30, 30}, {31, 31, 31}, {32, 32, 32}},
       std::vector<uint8_t>(9, 255)},
  };
  for (const auto& c : cases) {
    Write(c.name, c.bytes);
    material::Picture pic;
    ASSERT_EQ(pzx::ReadPicture(P(c.name), pic), "") << c.name;
    ASSERT_EQ(pic.px.size(), c.px.size()) << c.name;
    for (size_t i = 0; i < c.px.size(); ++i) {
      EXPECT_EQ(pic.px[i], c.px[i]) << c.name << " pixel " << i;
      EXPECT_EQ(pic.alpha[i], c.alpha[i]) << c.name << " pixel " << i;
    }
  }
}

TEST_F(PzxTool, ExportAndImportOnAPaletteRoundTrip) {
  const auto pal8 = TestPalette8();
  std::vector<uint8_t> pixels(37 * 11);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7) % 256);
  Write("pic.pzx", EncodePzx(pixels.data(), 37, 11, pal8.data()));
  ASSERT_EQ(pzx::Export(P("pic.pzx"), P("pic.png")), "");
  pzx::ImportRequest r;
  r.inputs = {P("pic.png")};
  r.output = P("back.pzx");
  r.palette_from = P("pic.pzx");
  ASSERT_EQ(pzx::Import(r), "");
  pzx::PzxFile back;
  ASSERT_EQ(pzx::ReadPzxFile(P("back.pzx"), back), "");
  EXPECT_EQ(back.palette8, pal8);  // the palette is kept byte for byte
  EXPECT_EQ(back.w, 37);
  // The test palette repeats some colours (greys in two ranges): compare colours.
  const auto six = pzx::SixBit(pal8);
  for (size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_EQ(material::PaletteRgb(six, back.pixels[i]), material::PaletteRgb(six, pixels[i])) << i;
  }
  // Restricted to entries 64..127 (reds), every pixel lands there.
  r.first = 64, r.last = 127;
  ASSERT_EQ(pzx::Import(r), "");
  ASSERT_EQ(pzx::ReadPzxFile(P("back.pzx"), back), "");
  for (uint8_t v : back.pixels) ASSERT_TRUE(v >= 64 && v <= 127);
  r.first = 200, r.last = 100;
  EXPECT_NE(pzx::Import(r), "");
  ExpectOnly({"pic.pzx", "pic.png", "back.pzx"});
}

TEST_F(PzxTool, ImportsSideBySideOnANewPalette) {
  // Two 4 x 3 pictures: a red-to-blue ramp with one transparent pixel, and green.
  std::vector<uint8_t> a(4 * 3 * 4), b(4 * 3 * 4);
  for (int i = 0; i < 12; ++i) {
    a[4 * i] = uint8_t(255 - 20 * i), a[4 * i + 2] = uint8_t(20 * i), a[4 * i + 3] = i == 5 ? 0 : 255;
    b[4 * i + 1] = 200, b[4 * i + 3] = 255;
  }
  WritePng("a.png", 4, 3, a);
  WritePng("b.png", 4, 3, b);
  WritePng("tall.png", 4, 4, std::vector<uint8_t>(64, 255));
  pzx::ImportRequest r;
  r.inputs = {P("a.png"), P("b.png")};
  r.output = P("ab.pzx");
  ASSERT_EQ(pzx::Import(r), "");
  pzx::PzxFile ab;
  ASSERT_EQ(pzx::ReadPzxFile(P("ab.pzx"), ab), "");
  ASSERT_EQ(ab.w, 8);
  ASSERT_EQ(ab.h, 3);
  const auto pal = pzx::SixBit(ab.palette8);
  EXPECT_EQ(material::PaletteRgb(pal, 0), (material::Rgb{0, 0, 0}));
  EXPECT_EQ(ab.pixels[1 * 8 + 1], 0);  // the transparent pixel
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x == 1 && y == 1) continue;
      const auto c = material::PaletteRgb(pal, ab.pixels[y * 8 + x]);
      const uint8_t* s = x < 4 ? &a[4 * (y * 4 + x)] : &b[4 * (y * 4 + x - 4)];
      EXPECT_LE(std::abs(c.r - s[0]) + std::abs(c.g - s[1]) + std::abs(c.b - s[2]), 24) << x << "," << y << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b) << " for " << int(s[0]) << " " << int(s[1]) << " " << int(s[2]);
    }
  }
  r.inputs = {P("a.png"), P("tall.png")};
  r.output = P("bad.pzx");
  const std::string problem = pzx::Import(r);
  EXPECT_NE(problem.find("tall.png: is 4 pixels high"), std::string::npos) << problem;
  ExpectOnly({"a.png", "b.png", "tall.png", "ab.pzx"});
}

TEST_F(PzxTool, KeepsColoursThatFitAndQuantisesOnlyWhenTheyDoNot) {
  // 140 x 100 pixels in 200 colours, all distinct at 6 bits, none of them on
  // the even 6-bit values the quantiser makes, and none black.
  const int w = 140, h = 100, n = 200;
  auto colour = [](int i) {
    return material::Rgb{uint8_t(i % 16 * 16 + 7), uint8_t(i / 16 * 20 + 5), uint8_t(i * 29 % 256 | 6)};
  };
  std::vector<uint8_t> f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[65] = 1;
  f[8] = uint8_t(w - 1), f[10] = uint8_t(h - 1), f[66] = uint8_t(w);
  std::vector<int> index(w * h);
  for (int i = 0; i < w * h; ++i) {
    index[i] = (i % w * 7 + i / w * 13) % n;
    if (index[i] >= 0xC0) f.push_back(0xC1);
    f.push_back(uint8_t(index[i]));
  }
  f.push_back(12);
  for (int i = 0; i < 256; ++i) {
    const auto c = colour(i % n);
    f.insert(f.end(), {c.r, c.g, c.b});
  }
  Write("many.pcx", f);
  auto off = [](uint8_t got, uint8_t want) { return std::abs(int(got) - int(want)); };

  struct Case {
    int first, last;
    bool dither;
    bool exact;  // 200 colours fit: every pixel keeps its colour to the 6 bits
  };
  const Case cases[] = {
      {0, 255, false, true}, {0, 255, true, true},   {16, 215, false, true},
      {0, 200, false, true}, {0, 199, false, false}, {32, 159, true, false},
  };
  for (const auto& c : cases) {
    const std::string at = std::to_string(c.first) + ".." + std::to_string(c.last) + (c.dither ? " dithered" : "");
    pzx::ImportRequest r;
    r.inputs = {P("many.pcx")};
    r.output = P("many.pzx");
    r.first = c.first, r.last = c.last, r.dither = c.dither;
    ASSERT_EQ(pzx::Import(r), "") << at;
    pzx::PzxFile out;
    ASSERT_EQ(pzx::ReadPzxFile(P("many.pzx"), out), "") << at;
    const auto pal = pzx::SixBit(out.palette8);
    int worst = 0;
    for (int i = 0; i < w * h; ++i) {
      ASSERT_TRUE(out.pixels[i] >= c.first && out.pixels[i] <= c.last) << at << ": pixel " << i;
      const auto got = material::PaletteRgb(pal, out.pixels[i]), want = colour(index[i]);
      worst = std::max({worst, off(got.r, want.r), off(got.g, want.g), off(got.b, want.b)});
    }
    if (c.exact) {
      EXPECT_LE(worst, 3) << at;  // what 6 bits lose, nothing more
    } else {
      EXPECT_GT(worst, 3) << at;
    }
    EXPECT_EQ(material::PaletteRgb(pal, 0), (material::Rgb{0, 0, 0})) << at;
  }
}

TEST_F(PzxTool, TablesAndDescriptions) {
  const auto pal8 = TestPalette8();
  std::vector<uint8_t> pixels(20 * 10, 3);
  auto pic = EncodePzx(pixels.data(), 20, 10, pal8.data());
  Write("pic.pzx", pic);
  ASSERT_EQ(pzx::Table(P("pic.pzx"), P("t.dat")), "");
  EXPECT_EQ(Read("t.dat"), material::ColourTable(pzx::SixBit(pal8)));

  // A file cut short: the codes of the last pixels are in the palette's place.
  std::vector<uint8_t> cut(pic.begin(), pic.begin() + 6);
  for (uint8_t v : pal8) cut.push_back(v);
  Write("cut.pzx", cut);
  Write("tiny.pzx", {1, 0, 1, 0, 5});
  // Bytes appended: the pixels decode whole, the palette is read shifted.
  std::vector<uint8_t> longer = pic;
  longer.insert(longer.end(), {1, 2, 3});
  Write("long.pzx", longer);
  // A colour table cut short is no mesh.
  Write("short.dat", std::vector<uint8_t>(32768 - 100, 1));
  Morph folded(100, 100);
  folded.MovePoint(4, 50, -40, 1);  // the centre crosses the top edge in the second picture
  ASSERT_TRUE(folded.Save(P("fold.DAT")));
  Write("bad.DAT", {100, 0, 0, 0, 100, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    bool ok;
    const char* says;
  };
  const Case cases[] = {
      {"pic.pzx", true, "picture 20 x 10, palette of "},
      {"pic.pzx", true, "1 entries used, decodes whole"},
      {"cut.pzx", true, "its pixel codes run 137 bytes into its palette (the last 768 bytes), so its colours are read shifted"},
      {"long.pzx", true, "3 bytes lie between its pixel codes and its palette"},
      {"short.dat", false, "a file of 32668 bytes is neither a colour table (32768 bytes) nor a morph mesh"},
      {"tiny.pzx", false, "too short for a PZX picture"},
      {"t.dat", true, "colour-mixing table"},
      {"fold.DAT", true, "morph mesh 100 x 100, 5 points, 8 lines, 4 triangles, 1 point positions outside"},
      {"fold.DAT", true, "1 triangles fold between the two pictures"},
      {"bad.DAT", false, "a damaged morph mesh: count of points is 101"},
      {"none.DAT", false, "no such file"},
  };
  for (const auto& c : cases) {
    std::string d;
    const std::string problem = pzx::Info(P(c.name), d);
    EXPECT_EQ(problem.empty(), c.ok) << c.name << ": " << problem;
    EXPECT_NE((c.ok ? d : problem).find(c.says), std::string::npos) << c.name << ": " << (c.ok ? d : problem);
  }
}

}  // namespace
