// Missing and damaged data files, as a user meets them.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace {

using e2e::Show;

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
    const auto data = e2e::CopyData("tables");
    std::filesystem::remove(data / c.file);
    const auto r = Show({"--headless", "--part", c.part, "--data", data.string()});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out.rfind("Virhe:\n\r", 0), 0u) << c.file << ": " << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.file << ": " << r.out;
  }
}

TEST(Data, GearTexturesTooSmallAreNamed) {
  const auto data = e2e::CopyData("kupari");
  std::filesystem::copy_file(data / "TONTO.PZX", data / "KUPARI.PZX",
                             std::filesystem::copy_options::overwrite_existing);
  const auto r = Show({"--headless", "--part", "5", "--data", data.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "KUPARI.PZX: must be at least 400 pixels wide and at least 200 high, is 320 x 200\n");
}

TEST(Data, NamesAreMatchedWithoutRegardToCase) {
  const auto data = e2e::CopyData("case");
  std::filesystem::rename(data / "TONTO.PZX", data / "tonto.pzx");
  std::filesystem::rename(data / "BRAIN.PZX", data / "Brain.Pzx");
  const auto r = Show({"--headless", "--part", "7", "--data", data.string()});
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
