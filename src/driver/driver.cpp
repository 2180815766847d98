// Shared state, the platform, start-up and shutdown, fatal errors.
#include "driver/driver.h"

#include <algorithm>
#include <memory>

namespace {
// Stays null until SetPlatform(); until then every wrapper below fails through CurrentPlatform()'s
// logic_error.
Platform* g_platform = nullptr;

// The owner of the two shared buffers; puskuri and zbuffer point into it.
struct SharedBuffers {
  // These own the arrays. puskuri and zbuffer are only aliases, so each must be set and cleared
  // together with its owner.
  std::unique_ptr<uint8_t[]> screen;
  std::unique_ptr<int32_t[]> depth;
};
SharedBuffers g_buffers;
// Value-initialised to zeros, which is what PaletteInForce() reports before the first
// WritePalette().
PaletteValues g_palette{};
}  // namespace

uint8_t* puskuri = nullptr;
int32_t* zbuffer = nullptr;
int demoend = 0;
int skiptry = 0;
std::atomic<int> Counter{0};

void SetPlatform(Platform* platform) { g_platform = platform; }

const PaletteValues& PaletteInForce() { return g_palette; }
void WritePalette(const uint8_t* palette) {
  // The copy is recorded before the platform is called, so the record holds what was last handed
  // over. ForgetPalette() clears only this record.
  std::copy_n(palette, kPaletteBytes, g_palette.begin());
  CurrentPlatform().SetPalette(palette);
}
void ForgetPalette() { g_palette.fill(0); }

Platform& CurrentPlatform() {
  if (!g_platform) throw std::logic_error("no platform installed");
  return *g_platform;
}

void GraphicsMode() { CurrentPlatform().GraphicsMode(); }
void TextMode() { CurrentPlatform().TextMode(); }
void Present() { CurrentPlatform().Present(puskuri); }
bool KeyWaiting() { return CurrentPlatform().KeyWaiting(); }
void ConsoleText(std::string_view text) { CurrentPlatform().ConsoleText(text); }

void AlkuLoad() {
  CurrentPlatform().StartMusic();
  // InitTimer() sets Counter back to 0 when the clock starts, so every Timer made afterwards
  // counts from this start-up.
  InitTimer(kTicksPerSecond);
  skiptry = 0;
  // Cleared, so that every run shows the same pixels.
  g_buffers.screen = std::make_unique<uint8_t[]>(kScreenBytes);
  // Holds one int32_t per screen byte, i.e. one depth per pixel. make_unique<T[]> zero-fills both
  // arrays.
  g_buffers.depth = std::make_unique<int32_t[]>(kScreenBytes);
  puskuri = g_buffers.screen.get();
  zbuffer = g_buffers.depth.get();
}

void FreeBuffers() {
  // Assigning an empty holder frees both arrays. Nulling the aliases afterwards means that a
  // second call, or a stray use, finds null rather than freed memory.
  g_buffers = {};
  puskuri = nullptr;
  zbuffer = nullptr;
}

void EnaaEiSoitellaEdesMidaksella() { CurrentPlatform().StopMusic(); }

void FreeMemory() {
  FreeBuffers();
  // A non-zero demoend (an Esc was read) picks the first farewell.
  ConsoleText(demoend ? "Coitus Interruptus.\n\r" : "Loputtomaan suohautaan...\n\r");
}

void Whine(const char* txt) { throw FatalError(std::string("Virhe:\n\r") + txt, true, true); }

void MissingImage(std::string_view name) {
  throw FatalError("Virhe tiedoston avauksessa: Tiedostoa " + std::string(name) + " ei löydy!\n", true, true);
}

void MissingPalette(std::string_view name) {
  // Of the five error helpers below, this one alone does not ask main() for text mode first.
  throw FatalError("Tiedostoa " + std::string(name) + " ei löydy.\n", false, true);
}

// missing_file takes its default of false, so no data-folder hint follows this message.
void OutOfImageMemory() { throw FatalError("Musti kusee!\n", false); }

void DamagedFile(std::string_view name, std::string_view problem) {
  throw FatalError(std::string(name) + ": " + std::string(problem) + "\n", true);
}
