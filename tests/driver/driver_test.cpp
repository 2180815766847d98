// Tests of the driver: frame pacing, keys, the random generator, palettes, colour tables and data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "driver/driver.h"
#include "platform/headless.h"

namespace {

// Each test gets an empty folder of its own under the test temp folder, with whatever an earlier
// run left removed first.
std::filesystem::path TempDir(const char* name) {
  auto dir = std::filesystem::path(SEITSEMAN_TEST_TMP) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so it is closed and the file complete at the end of this statement,
  // before anything reads it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

HeadlessOptions Options(std::vector<ScriptedKey> keys) {
  HeadlessOptions options;
  options.keys = std::move(keys);
  return options;
}

// A headless platform installed for the length of a test.
struct HeadlessRun {
  // Installs the platform, clears demoend and starts the timer at 30 before the test body; the
  // destructor uninstalls it so no later test sees a platform already destroyed.
  explicit HeadlessRun(std::vector<ScriptedKey> keys = {}) : platform(Options(std::move(keys))) {
    platform.SetEcho(false);
    SetPlatform(&platform);
    demoend = 0;
    InitTimer(30);
  }
  ~HeadlessRun() { SetPlatform(nullptr); }
  HeadlessPlatform platform;
};

TEST(Random, FollowsTheUnseededCLibrarySequence) {
  RandomReset();
  // These are the first outputs of glibc's random() with its default seed; srandom(1) below sets
  // that same seed for the long comparison.
  const int32_t expected[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335};
  for (int32_t e : expected) EXPECT_EQ(RandomNext(), e);
  // Far into the sequence, against the C library itself where it is glibc.
  RandomReset();
  srandom(1);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(RandomNext(), static_cast<int32_t>(::random())) << i;
  RandomReset();
  // random(n) is the next value modulo n, and random(0) gives 0 instead of dividing by zero.
  EXPECT_EQ(show::random(10), 1804289383 % 10);
  EXPECT_EQ(show::random(0), 0);
}

TEST(Palette, ReadsTheLastBytesAndFades) {
  const auto dir = TempDir("palette");
  // 100 filler bytes come before the 768 palette bytes, so only the file's last 768 bytes can be
  // the palette; the file is written as Pal.PZX and asked for as pal.pzx.
  std::vector<uint8_t> file(100, 7);
  for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 3 : 4));
  WriteFile(dir / "Pal.PZX", file);
  SetDataDir(dir);
  HeadlessRun run;
  uint8_t pal[768];
  int anti[768];
  Paletti("pal.pzx", pal, anti);
  // Each byte is divided by 4: 255 gives 63, 3 gives 0 and 4 gives 1, and anti[0] is expected to
  // be 31.
  EXPECT_EQ(pal[0], 63);
  EXPECT_EQ(pal[1], 0);
  EXPECT_EQ(pal[2], 1);
  EXPECT_EQ(anti[0], 31);

  const uint8_t* shown = run.platform.Palette();
  // The percentage is held to 0..100: -5 gives 0, 150 the full 63, and 50 turns 63 into 31.
  TummennettuPaletti(pal, -5);
  EXPECT_EQ(shown[0], 0);
  TummennettuPaletti(pal, 150);
  EXPECT_EQ(shown[0], 63);
  TummennettuPaletti(pal, 50);
  EXPECT_EQ(shown[0], 31);

  uint8_t black[768] = {};
  // From black, 50 gives 32, 1 gives 1 and 100 the full 63, while 0 shows the palette as given.
  VaalennettuPaletti(black, 50);
  EXPECT_EQ(shown[0], 32);
  VaalennettuPaletti(black, 1);
  EXPECT_EQ(shown[0], 1);
  VaalennettuPaletti(black, 100);
  EXPECT_EQ(shown[5], 63);
  VaalennettuPaletti(pal, 0);
  EXPECT_EQ(shown[2], 1);

  // A missing file and one shorter than 768 bytes both throw.
  EXPECT_THROW(Paletti("nothing.pzx", pal, nullptr), FatalError);
  WriteFile(dir / "short.pzx", std::vector<uint8_t>(10, 1));
  EXPECT_THROW(Paletti("short.pzx", pal, nullptr), FatalError);
  SetDataDir(".");
}

// The palette is taken from any file long enough, but one that is not a
// picture whose codes end where the palette begins gets a line naming it.
TEST(Palette, AFileThatIsNoPictureIsNamed) {
  const auto dir = TempDir("palette_check");
  SetDataDir(dir);
  const std::vector<uint8_t> palette(768, 200);
  // A picture of w x 1 pixels; `cut` bytes taken off its end.
  auto picture = [&](int w, std::vector<uint8_t> codes, std::vector<uint8_t> tail, size_t cut = 0) {
    std::vector<uint8_t> file = codes;
    file.insert(file.begin(), {uint8_t(w - 1), 0, 0, 0});
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), tail.begin(), tail.end());
    file.erase(file.end() - static_cast<std::ptrdiff_t>(std::min(cut, file.size())), file.end());
    return file;
  };
  // 65536 x 1: the palette's bytes, read as codes, make 384 runs of 8.
  std::vector<uint8_t> wide = {255, 255, 0, 0};
  wide.insert(wide.end(), palette.begin(), palette.end());
  // zeros: 1000 - 768 palette - 4 header - 1 code for a 1 x 1 picture leaves 227; appended: the
  // tail pushes the palette 2 bytes past the codes; cut: losing the last byte moves the palette
  // back 1 byte into the codes; wide: 384 runs of 8 make 3072 pixels, 65536 - 3072 = 62464 short.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* says;  // "" for no line
  } cases[] = {
      {"good.pzx", picture(3, {5, 194, 9}, {}), ""},
      {"zeros.pzx", std::vector<uint8_t>(1000, 0), "227 bytes lie between its pixel codes and its palette"},
      {"appended.pzx", picture(2, {5, 6}, {1, 2}), "2 bytes lie between"},
      {"cut.pzx", picture(2, {5, 6}, {}, 1), "its pixel codes run 1 bytes into its palette"},
      {"short.pzx", wide, "its pixel codes end 62464 pixels short of its size"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / c.name, c.file);
    uint8_t pal[768];
    testing::internal::CaptureStderr();
    Paletti(c.name, pal, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // Whatever the check reports, the palette is still the file's last 768 bytes, so its last
    // entry is the file's last byte divided by 4.
    EXPECT_EQ(pal[767], c.file.back() / 4) << c.name;
    if (*c.says == 0) {
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_EQ(err.rfind(std::string("seitseman: ") + c.name + ": not a picture file of the show's format", 0), 0u)
          << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      // A bad file gets exactly one line on standard error.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  SetDataDir(".");
}

TEST(Palette, MixesThroughTheTable) {
  std::vector<uint8_t> table(kColourTableBytes);
  for (int i = 0; i < kColourTableBytes; ++i) table[i] = static_cast<uint8_t>(i * 7 + i / 1024);
  uint8_t pal[768] = {};
  pal[3] = 63;  // entry 1 red
  int anti[768];
  for (int i = 0; i < 768; ++i) anti[i] = pal[i] >> 1;
  // _mix takes a percentage and the palette, while Mix takes a flag and the halved values; the
  // cases pair 100 with flag 0 on row 31 and 50 with flag 1 on row 15.
  EXPECT_EQ(show::_mix(50, 1, 0, table.data(), pal), table[15 * 1024]);
  EXPECT_EQ(show::_mix(100, 1, 0, table.data(), pal), table[31 * 1024]);
  EXPECT_EQ(Mix(1, 0, 1, 0, table.data(), anti), table[31 * 1024]);
  EXPECT_EQ(Mix(1, 0, 1, 1, table.data(), anti), table[15 * 1024]);
}

TEST(DataFiles, MatchNamesWithoutRegardToCase) {
  const auto dir = TempDir("names");
  WriteFile(dir / "TONTO.PZX", {1});
  WriteFile(dir / "rovat.dat", {2});
  WriteFile(dir / "Exact.dat", {3});
  WriteFile(dir / "EXACT.DAT", {4});
  SetDataDir(dir);
  // Names match regardless of case, an exact spelling wins, and otherwise the first name in byte
  // order wins: in EXACT.DAT the 'X' (0x58) sorts before the 'x' (0x78) of Exact.dat.
  EXPECT_EQ(FindDataFile("tonto.pzx")->filename(), "TONTO.PZX");
  EXPECT_EQ(FindDataFile("ROVAT.dat")->filename(), "rovat.dat");
  EXPECT_EQ(FindDataFile("Exact.dat")->filename(), "Exact.dat");
  EXPECT_EQ(FindDataFile("exact.dat")->filename(), "EXACT.DAT");  // first in byte order
  EXPECT_FALSE(FindDataFile("missing.pzx"));
  // A name that climbs out of the data folder finds nothing, even when it leads back to a real
  // file.
  EXPECT_FALSE(FindDataFile("../names/TONTO.PZX"));
  SetDataDir(".");
}

TEST(DataFiles, TheDataFolderIsTheFirstThatHoldsTheShow) {
  const auto root = TempDir("search");
  const auto empty = root / "empty", pictures = root / "pictures", music = root / "music", other = root / "other";
  for (const auto& d : {empty, pictures, music, other}) std::filesystem::create_directories(d);
  WriteFile(pictures / "tonto.PZX", {1});
  WriteFile(music / "LTANSSI.XM", {1});
  WriteFile(other / "notes.txt", {1});
  // A folder named like a picture doesn't count as one, so other holds nothing of the show.
  std::filesystem::create_directories(other / "brain.pzx");  // a folder, not a picture
  const auto missing = root / "missing";

  struct Case {
    const char* what;
    std::filesystem::path given;
    std::vector<std::filesystem::path> candidates;
    std::filesystem::path chosen;
  };
  const Case cases[] = {
      {"--data wins over everything", empty, {pictures, music}, empty},
      {"the first holding a picture", {}, {empty, other, pictures, music}, pictures},
      {"the music alone is enough", {}, {missing, music, pictures}, music},
      {"none holds the show: the first", {}, {other, empty}, other},
      {"no candidates: the current folder", {}, {}, "."},
  };
  for (const Case& c : cases) {
    SelectDataDir(c.given, c.candidates);
    EXPECT_EQ(DataDir(), c.chosen) << c.what;
    // The hint names every folder looked in, or only the one given.
    const std::string hint = MissingDataHint();
    EXPECT_NE(hint.find("--data"), std::string::npos) << hint;
    // When --data is given the hint names only that folder, and otherwise every candidate.
    for (const auto& d : c.given.empty() ? c.candidates : std::vector{c.given}) {
      EXPECT_NE(hint.find(d.string()), std::string::npos) << c.what << ": " << hint;
    }
  }
  SelectDataDir({}, {".", pictures});
  // "." appears in the hint as "the current folder", followed by the other folders with commas
  // between them.
  EXPECT_NE(MissingDataHint().find("the current folder, " + pictures.string()), std::string::npos)
      << MissingDataHint();
  SetDataDir(".");
}

TEST(DataFiles, MissingFilesAreMarkedForTheHint) {
  const auto dir = TempDir("missing_marks");
  SetDataDir(dir);
  struct Case {
    const char* what;
    void (*fail)();
    bool missing;
  };
  const Case cases[] = {
      {"picture", [] { MissingImage("TONTO.PZX"); }, true},
      {"palette", [] { MissingPalette("TONTO.PZX"); }, true},
      {"colour table", [] { LoadColourTable("Cells.dat", "Cells.dat puuttuu\n\r"); }, true},
      {"damaged", [] { DamagedFile("TONTO.PZX", "no header"); }, false},
      {"memory", [] { OutOfImageMemory(); }, false},
  };
  // A call that returns instead of throwing is itself a failure.
  for (const Case& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << c.what;
    } catch (const FatalError& e) {
      // Only the cases where a file is absent mark the error as a missing file; a damaged file or
      // lack of memory does not.
      EXPECT_EQ(e.missing_file, c.missing) << c.what;
    }
  }
  SetDataDir(".");
}

TEST(Tables, MissingShortAndWhole) {
  const auto dir = TempDir("tables");
  WriteFile(dir / "short.dat", std::vector<uint8_t>(100));
  WriteFile(dir / "whole.dat", std::vector<uint8_t>(kColourTableBytes, 9));
  SetDataDir(dir);
  try {
    LoadColourTable("Cells.dat", "Cells.dat puuttuu\n\r");
    FAIL();
  } catch (const FatalError& e) {
    // The message puts "Virhe:\n\r" before the text given and asks for text mode first.
    EXPECT_STREQ(e.what(), "Virhe:\n\rCells.dat puuttuu\n\r");
    EXPECT_TRUE(e.text_mode_first);
  }
  EXPECT_THROW(LoadColourTable("short.dat", "x"), FatalError);
  // WHOLE.DAT finds whole.dat, and the table comes back whole, its last byte the 9 written.
  EXPECT_EQ(LoadColourTable("WHOLE.DAT", "x")[kColourTableBytes - 1], 9);
  SetDataDir(".");
}

TEST(Timing, WaitsSkipsAndLeavesKeysBuffered) {
  // The scripted keys arrive at tick 5: 'a', then Esc.
  HeadlessRun run({{5, 'a'}, {5, 27}});
  Timer t;
  EXPECT_EQ(t.NeedToSkip(0), 0);
  t.WaitUntil(3);
  EXPECT_EQ(Counter.load(), 3);
  EXPECT_EQ(t.NeedToSkip(3), 0);
  t.WaitUntil(4);
  // With the counter at 4 and tick 3 the last drawn, the timer is one frame behind and asks for
  // one skip.
  EXPECT_EQ(t.NeedToSkip(3), 1);
  t.WaitUntil(2);  // already passed: returns at once
  EXPECT_EQ(Counter.load(), 4);
  EXPECT_FALSE(KeyWaiting());
  t.WaitUntil(5);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());  // testing does not consume
  EXPECT_EQ(Nappi() & 0xff, 'a');
  EXPECT_EQ(demoend, 0);
  // Reading Esc is what sets demoend to 1.
  EXPECT_EQ(Nappi() & 0xff, 27);
  EXPECT_EQ(demoend, 1);
  EXPECT_FALSE(KeyWaiting());
}

}  // namespace

TEST(StartUp, BuffersAreClearedOwnedAndFreedOnce) {
  HeadlessRun run;
  // Two rounds check that AlkuLoad clears the buffers again after they were filled with 7 and
  // freed.
  for (int round = 0; round < 2; ++round) {
    AlkuLoad();
    ASSERT_NE(puskuri, nullptr);
    ASSERT_NE(zbuffer, nullptr);
    EXPECT_TRUE(std::all_of(puskuri, puskuri + kScreenBytes, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(zbuffer, zbuffer + kScreenBytes, [](int32_t v) { return v == 0; }));
    std::fill_n(puskuri, kScreenBytes, uint8_t{7});  // the next start must clear it again
    demoend = round;
    FreeMemory();
    EXPECT_EQ(puskuri, nullptr);
    EXPECT_EQ(zbuffer, nullptr);
    // Freeing a second time after FreeMemory must find the pointers null and do nothing.
    FreeBuffers();  // the sequence's guard frees again on its way out
    // The first line is written only once over both rounds, and "Coitus Interruptus." only in the
    // round that sets demoend to 1.
    EXPECT_EQ(run.platform.Console(),
              round == 0 ? "Loputtomaan suohautaan...\n\r" : "Loputtomaan suohautaan...\n\rCoitus Interruptus.\n\r");
  }
  EnaaEiSoitellaEdesMidaksella();
}
