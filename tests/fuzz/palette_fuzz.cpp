// Fuzz target of the palette and colour-table readers: a file long enough is
// read exactly (the palette from its last 768 bytes, the table from its first
// 32768), a shorter one is refused with its name, and the mixers agree on
// what was read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "fuzz/fuzz_util.h"

namespace {
fuzz::FolderCleanup cleanup;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDataDir(fuzz::DataFolder());
  fuzz::WriteDataFile("Pal.pzx", data, size);

  uint8_t pal[kPaletteBytes];
  int antipal[kPaletteBytes];
  bool read = false;
  try {
    Paletti("PAL.PZX", pal, antipal);
    read = true;
  } catch (const FatalError& e) {
    FUZZ_CHECK(std::string(e.what()).rfind("PAL.PZX: ", 0) == 0);
  }
  FUZZ_CHECK(read == (size >= kPaletteBytes));
  if (read) {
    for (int i = 0; i < kPaletteBytes; ++i) {
      FUZZ_CHECK(pal[i] == data[size - kPaletteBytes + i] / 4);
      FUZZ_CHECK(antipal[i] == pal[i] >> 1);
    }
  }

  std::unique_ptr<uint8_t[]> table;
  try {
    table = LoadColourTable("pal.PZX", "no table\n\r");
  } catch (const FatalError& e) {
    FUZZ_CHECK(std::string(e.what()).rfind("pal.PZX: ", 0) == 0);
  }
  FUZZ_CHECK((table != nullptr) == (size >= size_t(kColourTableBytes)));
  if (table) FUZZ_CHECK(std::memcmp(table.get(), data, kColourTableBytes) == 0);

  if (read && table) {
    // The two mixers agree on a colour that has all the weight, and read
    // inside the table whatever the palette holds.
    for (int v = 0; v < 256; v += 5) {
      const auto a = uint8_t(v), b = data[v % size];
      FUZZ_CHECK(Mix(a, b, 7, 0, table.get(), antipal) == show::_mix(100, a, b, table.get(), pal));
      FUZZ_CHECK(Mix(a, b, 0, 3, table.get(), antipal) == show::_mix(0, a, b, table.get(), pal));
    }
  }
  return 0;
}
