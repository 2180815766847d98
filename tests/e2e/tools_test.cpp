// The material tools as a user runs them: seitseman-pzx on good and bad
// files, and the mesh editor's real window driven under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "e2e_util.h"

namespace {

namespace fs = std::filesystem;

// A w x h PZX file of literal pixels (values 0..191) and a grey palette.
void WritePzx(const fs::path& file, int w, int h, int seed) {
  // The whole file is built in memory first and then written with a single stream insertion.
  std::string b;
  // The header stores w - 1 and h - 1, each as two little-endian bytes; for w = 100 that is 99
  // then 0.
  b += char((w - 1) & 255), b += char((w - 1) >> 8), b += char((h - 1) & 255), b += char((h - 1) >> 8);
  // Pixel i lies at column i % w and row i / w, and its value is (column + row * seed) % 192. With
  // w = 10 and seed = 3, pixel 23 (column 3, row 2) gets 9. The modulus keeps every value in
  // 0..191.
  for (int i = 0; i < w * h; ++i) b += char((i % w + i / w * seed) % 192);
  // There are 768 palette bytes, three per entry, and each byte is i / 3. Entry k therefore has
  // red, green and blue all equal to k, running from 0 to 255.
  for (int i = 0; i < 768; ++i) b += char(i / 3);
  std::ofstream(file, std::ios::binary) << b;
}

// Each byte passes through uint8_t before widening, so a negative char cannot fill the upper bits.
// For example, bytes 100,0,0,0 read as 100, and bytes 255,255,255,255 read as -1. The caller must
// ensure at + 3 is inside s.
int32_t I32(const std::string& s, size_t at) {
  return int32_t(uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
                 uint32_t(uint8_t(s[at + 3])) << 24);
}

// Each case runs seitseman-pzx once and checks its exit status, its message and any file it must
// create. The outputs are then compared with the shipped data as a whole.
TEST(PictureTool, StatusLinesAndNoPartialFiles) {
  const fs::path dir = e2e::TempDir("pzxtool");
  const fs::path data = SEITSEMAN_DATA_DIR;
  std::ofstream(dir / "junk.png") << "GIF89a, not a PNG at all";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // in stdout for 0, stderr otherwise
    std::string made;  // a file that must exist afterwards, or ""
  };
  // The cases run in this order and rely on it: the first import reads tonto.png, which the export
  // case before it wrote.
  const Case cases[] = {
      {{"info", (data / "ROVAT.PZX").string(), (data / "rova1.DAT").string()}, 0, "picture 700 x 200", ""},
      {{"export", (data / "TONTO.PZX").string(), (dir / "tonto.png").string()}, 0, "", "tonto.png"},
      {{"import", (dir / "tonto.png").string(), (dir / "tonto.pzx").string(), "--palette",
        (data / "TONTO.PZX").string()},
       0, "", "tonto.pzx"},
      {{"table", (data / "ROVAT.PZX").string(), (dir / "rovat.dat").string()}, 0, "", "rovat.dat"},
      {{"import", (dir / "junk.png").string(), (dir / "junk.pzx").string()}, 1, "junk.png: neither a PNG nor a PCX", ""},
      {{"table", (dir / "junk.png").string(), (dir / "t.dat").string()}, 1, "junk.png: a file of 24 bytes is too short for a PZX picture", ""},
      {{"export", (dir / "none.pzx").string(), (dir / "none.png").string()}, 1, "none.pzx: no such file", ""},
      {{"import", (dir / "tonto.png").string()}, 2, "", ""},
      {{"frobnicate"}, 2, "", ""},
      {{"table", (data / "ROVAT.PZX").string(), (dir / "t.dat").string(), "--first", "0x7"}, 2,
       "--first: not a decimal whole number: 0x7", ""},
      {{"table", (data / "ROVAT.PZX").string(), (dir / "rovat0.dat").string(), "--first", "000",
        "--last", "0255"},
       0, "", "rovat0.dat"},
      // Numbers out of range are command-line mistakes.
      {{"table", (data / "ROVAT.PZX").string(), (dir / "t.dat").string(), "--first", "300"}, 2,
       "seitseman-pzx: --first 300 is not a palette entry (0 to 255)", ""},
      {{"table", (data / "ROVAT.PZX").string(), (dir / "t.dat").string(), "--first", "10", "--last", "5"}, 2,
       "seitseman-pzx: --first 10 comes after --last 5", ""},
      {{"import", (dir / "tonto.png").string(), (dir / "t.pzx").string(), "--first", "-1"}, 2,
       "seitseman-pzx: --first -1 is not a palette entry", ""},
  };
  // Each case runs in the same folder, so every file one case writes is still there for the later
  // cases and final checks.
  for (const auto& c : cases) {
    const auto r = e2e::Run(SEITSEMAN_PZX_BIN, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    // A failing run must explain itself in exactly one line on stderr.
    if (c.status != 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The text is searched in stdout when the run succeeds and in stderr when it fails; an empty
    // `says` skips this check.
    if (!c.says.empty()) {
      EXPECT_NE((c.status ? r.err : r.out).find(c.says), std::string::npos) << r.out << r.err;
    }
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::exists(dir / c.made)) << c.made;
    }
  }
  // The picture comes back the same, and the table is the generator's.
  EXPECT_EQ(e2e::Slurp(dir / "tonto.pzx"), e2e::Slurp(data / "TONTO.PZX"));
  // rovat.dat was made with no --first or --last, and it must match the shipped table byte for
  // byte.
  EXPECT_EQ(e2e::Slurp(dir / "rovat.dat"), e2e::Slurp(data / "rovat.dat"));
  EXPECT_EQ(e2e::Slurp(dir / "rovat0.dat"), e2e::Slurp(data / "rovat.dat"));  // 0255 is 255, not octal
  // None of the failing runs may leave its output behind, not even an empty one.
  for (const char* never : {"junk.pzx", "t.dat", "t.pzx", "none.png"}) EXPECT_FALSE(fs::exists(dir / never)) << never;
  // No temporary file with ".tmp" in its name may survive, after either a successful or a failed
  // run.
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// Every writing program goes through one writer: an output that is a FIFO or
// a device is refused and kept, a symbolic link is written through.
TEST(PictureTool, OutputsThatAreNotRegularFiles) {
  const fs::path dir = e2e::TempDir("pzxtool_outputs");
  const fs::path data = SEITSEMAN_DATA_DIR;
  ASSERT_EQ(::mkfifo((dir / "fifo.pzx").c_str(), 0600), 0);
  fs::create_directories(dir / "real");
  // The link target is relative, so it resolves inside dir/real. That folder exists but the file
  // does not yet, so the table must be created through the link.
  fs::create_symlink("real/table.dat", dir / "link.dat");
  // A device node of its own (the null device's numbers), where that is allowed.
  const bool device = ::mknod((dir / "device.dat").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
    fs::path stays;
    fs::file_type type;
  };
  const std::string rovat = (data / "ROVAT.PZX").string();
  std::vector<Case> cases = {
      {{"export", rovat, (dir / "fifo.pzx").string()}, 1, "fifo.pzx: cannot write: it is a FIFO, not a regular file",
       dir / "fifo.pzx", fs::file_type::fifo},
      {{"table", rovat, (dir / "fifo.pzx").string()}, 1, "fifo.pzx: cannot write: it is a FIFO", dir / "fifo.pzx",
       fs::file_type::fifo},
      {{"table", rovat, (dir / "link.dat").string()}, 0, "", dir / "link.dat", fs::file_type::symlink},
  };
  // The device case is added only after the node was made, so the list holds three or four cases.
  if (device) {
    cases.push_back({{"table", rovat, (dir / "device.dat").string()}, 1,
                     "device.dat: cannot write: it is a character device", dir / "device.dat",
                     fs::file_type::character});
  }
  for (const auto& c : cases) {
    const auto r = e2e::Run(SEITSEMAN_PZX_BIN, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The bound is at most one line, not exactly one, because the symbolic link case succeeds and
    // prints nothing.
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // symlink_status does not follow links, so link.dat must still be a link and not a regular
    // file that replaced it. The FIFO and the device node must keep their types too.
    EXPECT_EQ(fs::symlink_status(c.stays).type(), c.type) << c.stays;
  }
  // The data written through the link landed in real/table.dat and equals the shipped table.
  EXPECT_EQ(e2e::Slurp(dir / "real" / "table.dat"), e2e::Slurp(data / "rovat.dat"));
  // The search is recursive, so a temporary file left inside real/ would also be caught.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
}

#ifdef SEITSEMAN_MESHEDIT_BIN
// Command-line mistakes are told before any window is needed.
TEST(MeshEditor, CommandLineMistakes) {
  const fs::path dir = e2e::TempDir("meshedit_args");
  WritePzx(dir / "one.pzx", 10, 10, 3);
  // Every case uses the same two pictures and the same mesh path, so only the extra options differ
  // between them.
  const std::vector<std::string> pics = {(dir / "one.pzx").string(), (dir / "one.pzx").string(),
                                         (dir / "m.DAT").string()};
  const struct {
    std::vector<std::string> extra;
    std::string says;
  } cases[] = {
      {{"--region", "1,2"}, "--region 1,2 is not X,Y,W,H"},
      {{"--region", "0,0,1,1", "--region", "0,0,1,1", "--region", "0,0,1,1"}, "--region is given at most twice"},
      {{"--zoom", "9"}, "--zoom 9 is not from 1 to 8"},
      {{"--zoom", "0"}, "--zoom 0 is not from 1 to 8"},
      {{"--zoom", "x"}, "--zoom: not a decimal whole number: x"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = pics;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = e2e::Run(SEITSEMAN_MESHEDIT_BIN, args);
    EXPECT_EQ(r.status, 2) << r.err;
    // rfind with position 0 matches only at the start, so the message must begin with the
    // program's name and a colon.
    EXPECT_EQ(r.err.rfind("seitseman-meshedit: " + c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  const auto help = e2e::Run(SEITSEMAN_MESHEDIT_BIN, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--zoom N "), std::string::npos) << help.out;
  // The help text must describe --zoom and must not contain the word DECIMAL.
  EXPECT_EQ(help.out.find("DECIMAL"), std::string::npos) << help.out;
}

TEST(MeshEditor, ScriptedMouseAndKeysUnderXvfb) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  const fs::path dir = e2e::TempDir("meshedit");
  // Both pictures are 100 x 100 but use different seeds, so their pixels differ.
  WritePzx(dir / "one.pzx", 100, 100, 3);
  WritePzx(dir / "two.pzx", 100, 100, 5);
  const fs::path mesh = dir / "new.DAT";  // missing: the editor starts from the default mesh
  const auto r = e2e::Run("sh", {std::string(SEITSEMAN_SOURCE_DIR) + "/tests/e2e/meshedit_drive.sh",
                            SEITSEMAN_MESHEDIT_BIN, (dir / "one.pzx").string(), (dir / "two.pzx").string(),
                            mesh.string(), dir.string()});
  // The drive script's exit status 5 means Xvfb would not start, and this is treated as a skip,
  // not a failure.
  if (r.status == 5) GTEST_SKIP() << "Xvfb would not start here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err << e2e::Slurp(dir / "editor.log");
  const std::string file = e2e::Slurp(mesh);
  // The first point record starts at byte 20, so a shorter file cannot hold the header the test
  // reads.
  ASSERT_GE(file.size(), 20u);
  // The first header word must read 100, and the word at byte 8 holds the point count, which must
  // be 7.
  EXPECT_EQ(I32(file, 0), 100);
  EXPECT_EQ(I32(file, 8), 7) << "points";
  // Point records: slot, first picture x, y, second picture x, y.
  std::map<int, std::array<int, 4>> points;
  for (int i = 0; i < I32(file, 8); ++i) {
    // Record i is 20 bytes long and starts at byte 20 + 20 * i. For i = 2 that is byte 60, where
    // the slot is read, followed by four coordinates.
    const size_t at = 20 + 20 * size_t(i);
    points[I32(file, at)] = {I32(file, at + 4), I32(file, at + 8), I32(file, at + 12), I32(file, at + 16)};
  }
  // Slots 5 and 6 have the same position in both pictures, while slot 4 differs between them.
  EXPECT_EQ(points[4], (std::array<int, 4>{50, 50, 60, 55}));
  EXPECT_EQ(points[5], (std::array<int, 4>{25, 10, 25, 10}));
  EXPECT_EQ(points[6], (std::array<int, 4>{75, 0, 75, 0}));
  // The picture tool (and with it the show's loader) reads it whole.
  const auto info = e2e::Run(SEITSEMAN_PZX_BIN, {"info", mesh.string()});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("7 points"), std::string::npos) << info.out;
  // Saving the mesh must not leave its temporary file behind.
  EXPECT_FALSE(fs::exists(dir / "new.DAT.tmp"));
}
#endif

}  // namespace
