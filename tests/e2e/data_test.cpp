// Missing and damaged data files, as a user meets them.
#include <gtest/gtest.h>

#include <cctype>

#include "e2e/e2e_util.h"

namespace {

using e2e::Show;

// The data file a name means, found without regard to case.
std::filesystem::path DataFileNamed(const std::filesystem::path& dir, std::string name) {
  // Lower-cases byte by byte. The cast to unsigned char keeps std::tolower defined for bytes above
  // 127.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Returns the file that already exists under any case. The test then overwrites the copy's own
  // file instead of adding a second one whose name differs only in case, so "ROVATAUS.pZX" finds
  // the file however the copy spells it.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (lower(e.path().filename().string()) == lower(name)) return e.path();
  // With no match, the path is built as given, so a new file is created.
  return dir / name;
}

// A PZX file of w x h pixels holding only the given pixel bytes (all
// literals), with or without its palette.
void WritePzx(const std::filesystem::path& file, int w, int h, const std::string& pixels, bool palette) {
  // The header holds width − 1 and height − 1 as two little-endian 16-bit values: w = 320 gives
  // 319, written as the bytes 63 then 1.
  std::string bytes{char((w - 1) & 255), char((w - 1) >> 8), char((h - 1) & 255), char((h - 1) >> 8)};
  bytes += pixels;
  // 768 zero bytes follow as the palette. Leaving them out, as the cut-short test does, makes the
  // file end right after its pixels.
  if (palette) bytes += std::string(768, '\0');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// rova2.DAT goes missing and rova3.DAT is replaced by twelve bytes. The part must still end with
// status 0, name both files and reach its closing line.
TEST(Data, MissingOrDamagedMeshesAreNamedAndTheShowGoesOn) {
  const auto data = e2e::CopyData("meshes");
  std::filesystem::remove(data / "rova2.DAT");
  std::ofstream(data / "rova3.DAT", std::ios::binary | std::ios::trunc).write("\x8c\0\0\0\xc8\0\0\0\xff\0\0\0", 12);
  const auto r = Show({"--headless", "--part", "4", "--data", data.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Ei rova2.DAT:ää, luodaan tyhjä..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rova3.DAT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Loputtomaan suohautaan..."), std::string::npos) << r.out;
}

TEST(Data, MissingColourTableIsFatal) {
  struct Case {
    const char* file;
    const char* part;
    const char* text;
  };
  const Case cases[] = {
      {"TECCNO.dat", "6", "Teccno.dat puuttuu"},
      {"Cells.dat", "3", "Cells.dat puuttuu"},
      {"Alkutext.dat", "2", "Alkutext.dat puuttuu"},
      {"eff4al2.dat", "1", "eff4al2.dat puuttuu"},
      {"rovat.dat", "5", "rovat.dat puuttuu"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh copy, since TempDir wipes the folder first, so only one table is
    // missing at a time.
    const auto data = e2e::CopyData("tables");
    std::filesystem::remove(data / c.file);
    const auto r = Show({"--headless", "--part", c.part, "--data", data.string()});
    EXPECT_EQ(r.status, 1) << c.file;
    // rfind from position 0 tests that stdout starts with the error heading, not merely contains
    // it.
    EXPECT_EQ(r.out.rfind("Virhe:\n\r", 0), 0u) << c.file << ": " << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.file << ": " << r.out;
  }
}

TEST(Data, PictureSmallerThanItsPartReadsItIsFatal) {
  struct Case {
    const char* file;
    const char* part;
    int w, h;              // the picture put in its place
    const char* message;   // the whole of stdout
  };
  const Case cases[] = {
      {"NAAMA1.PZX", "1", 1, 1, "NAAMA1.PZX: must be at least 320 x 200 pixels, is 1 x 1\n"},
      {"PIHA.PZX", "1", 320, 3999, "PIHA.PZX: must be at least 320 x 4000 pixels, is 320 x 3999\n"},
      {"Fong.pzx", "2", 255, 256, "Fong.pzx: must be 256 pixels wide and at least 256 high, is 255 x 256\n"},
      {"TITLES.pzx", "3", 1, 1, "TITLES.pzx: must be at least 100 x 240 pixels, is 1 x 1\n"},
      {"Cells.pzx", "3", 50, 300, "Cells.pzx: must be at least 50 x 310 pixels, is 50 x 300\n"},
      {"EVOLUUT.PZX", "3", 1, 1, "EVOLUUT.PZX: must be at least 140 x 690 pixels, is 1 x 1\n"},
      {"ROVATAUS.pZX", "4", 1, 1, "ROVATAUS.pZX: must be 320 pixels wide and at least 200 high, is 1 x 1\n"},
      {"KUPARI.PZX", "5", 320, 200, "KUPARI.PZX: must be at least 400 x 200 pixels, is 320 x 200\n"},
      {"POHJAT.PZX", "5", 320, 199, "POHJAT.PZX: must be 320 pixels wide and at least 200 high, is 320 x 199\n"},
      {"TECCNO.PZX", "6", 700, 100, "TECCNO.PZX: must be at least 800 x 100 pixels, is 700 x 100\n"},
      {"TONTO.PZX", "7", 1, 1, "TONTO.PZX: must be at least 320 x 200 pixels, is 1 x 1\n"},
      {"BRAIN.PZX", "7", 256, 255,
       "BRAIN.PZX: must hold at least 65536 pixels (256 x 256), is 256 x 255\n"},
  };
  for (const auto& c : cases) {
    const auto data = e2e::CopyData("small_picture");
    // Exactly w × h pixel bytes are written, so the picture is complete and the failure comes from
    // its size alone, not from a short file. For example, 320 × 3999 gives 1,279,680 bytes. The
    // expected message must be the whole of stdout.
    WritePzx(DataFileNamed(data, c.file), c.w, c.h, std::string(size_t(c.w) * c.h, '\1'), true);
    const auto r = Show({"--headless", "--part", c.part, "--data", data.string()});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, c.message) << c.file;
  }
}

TEST(Data, PictureCutShortIsShownAndNamed) {
  const auto data = e2e::CopyData("cut_picture");
  // 1000 pixels of a 256 × 256 picture and no palette: 65536 − 1000 = 64536 pixels are missing,
  // the number the message must give.
  WritePzx(DataFileNamed(data, "BRAIN.PZX"), 256, 256, std::string(1000, '\7'), false);
  const auto r = Show({"--headless", "--part", "7", "--keys", "3:space", "--data", data.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "seitseman: BRAIN.PZX ends before its last 64536 pixels; they show as colour 255\n");
  EXPECT_NE(r.out.find("Loputtomaan suohautaan..."), std::string::npos) << r.out;
}

TEST(Data, NamesAreMatchedWithoutRegardToCase) {
  const auto data = e2e::CopyData("case");
  // Only the case of the names changes, and the part must still run to status 0.
  std::filesystem::rename(data / "TONTO.PZX", data / "tonto.pzx");
  std::filesystem::rename(data / "BRAIN.PZX", data / "Brain.Pzx");
  const auto r = Show({"--headless", "--part", "7", "--data", data.string()});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Data, FoundFromAnyFolder) {
  // Started elsewhere, the show finds the data the build made.
  const auto foreign = e2e::TempDir("foreign");
  // The working folder is an empty scratch folder and no --data is given, so the data must be
  // found from the build. The run must reach the closing line, and stderr must not mention
  // "silent".
  auto r = Show({"--headless", "--part", "7", "--keys", "30:esc"}, foreign);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Coitus Interruptus."), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("silent"), std::string::npos) << r.err;

  // A folder with the show's files is taken as it is; what it lacks is named,
  // with where the data was looked for.
  const auto data = e2e::CopyData("thin_cwd");
  std::filesystem::remove(data / "TONTO.PZX");
  // The run happens inside the thinned copy without --data. The copy is used as it is, the missing
  // TONTO.PZX is fatal, and stderr names where the data was looked for and the --data option.
  r = Show({"--headless", "--part", "7"}, data);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Virhe tiedoston avauksessa: Tiedostoa TONTO.PZX ei löydy!\n");
  EXPECT_NE(r.err.find("looked for in the current folder, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--data DIR"), std::string::npos) << r.err;
}

}  // namespace
