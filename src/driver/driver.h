// The show's runtime services: the shared buffers, frame pacing and keys,
// the random generator, palettes and colour-mixing tables, data files and
// fatal errors. Everything here talks to the hardware only through the
// Platform interface installed with SetPlatform().
//
// The names are the show's own, many of them Finnish:
//   puskuri       buffer (the back buffer)
//   Nappi         key (reads one)
//   AlkuLoad      start-up loading
//   EnaaEiSoitellaEdesMidaksella  "no more playing, not even with Midas"
//                 (stops the music)
//   Paletti       palette; VaihdaPaletti changes it, TummennettuPaletti and
//                 VaalennettuPaletti set it darkened and lightened
//   tiedosto      file;  Virhe  error;  puuttuu  is missing;  ei löydy  is not found
//   "Loputtomaan suohautaan..."  "into the endless swamp grave" (the farewell)
//   "Musti kusee!"  "Musti is peeing!" (out of image memory; Musti is a dog)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// ---- Platform and the shared state --------------------------------------

void SetPlatform(Platform* platform);
Platform& CurrentPlatform();

extern uint8_t* puskuri;      // the back buffer, 320 x 200 indices
extern int32_t* zbuffer;      // a screen-sized depth buffer
extern int demoend;           // non-zero once an Esc has been read
extern int skiptry;           // optional frame steps left out because late
extern std::atomic<int> Counter;  // ticks since the clock started

// Display operations for the effects.
void GraphicsMode();
void TextMode();
void Present();  // shows puskuri
bool KeyWaiting();
void ConsoleText(std::string_view text);

// ---- Frame pacing and keys ----------------------------------------------

void TimerCallback();
void InitTimer(int tickspersecond);

class Timer {
 public:
  int tick;
  Timer();
  void WaitUntil(int frame_to_wait_for);
  int NeedToSkip(int frame_that_we_are_drawing);
};

int GetKey();
int Nappi();  // reads a key; an Esc adds 1 to demoend

// The C library's unseeded random() as glibc produces it, modulo k. In a
// namespace of its own so that it does not overload the C library's random().
namespace show {
int random(int k);
}  // namespace show
// The raw generator: the next value of glibc's random() (0 .. 2^31 - 1).
int32_t RandomNext();
// The generator's whole state: the ring of its additive feedback and the
// position in it.
struct RandomState {
  uint32_t ring[34] = {};
  unsigned n = 0;
  bool operator==(const RandomState&) const = default;
};
RandomState CurrentRandomState();
void SetRandomState(const RandomState& state);
// Back to the unseeded start of the sequence.
void RandomReset();

// ---- Start-up and shutdown -----------------------------------------------

void AlkuLoad();      // music, clock, buffers
void EnaaEiSoitellaEdesMidaksella();  // stops the music
void FreeMemory();    // frees the buffers and prints the farewell
// Frees puskuri and zbuffer, which AlkuLoad() allocated and the driver owns;
// harmless when they are already free.
void FreeBuffers();

// ---- Fatal errors --------------------------------------------------------
// A fatal error unwinds to main(), which restores text mode when asked,
// prints the message and ends the process with status 1.

struct FatalError : std::runtime_error {
  FatalError(std::string message, bool text_mode_first, bool missing_file = false)
      : std::runtime_error(message), text_mode_first(text_mode_first), missing_file(missing_file) {}
  bool text_mode_first;
  bool missing_file;  // a data file was not found (MissingDataHint() says where it was looked for)
};

// "Virhe:\n\r" and txt, after text mode.
[[noreturn]] void Whine(const char* txt);
// A picture file that is missing: the loader's message, after text mode.
[[noreturn]] void MissingImage(std::string_view name);
// A palette file that is missing: its message, without text mode.
[[noreturn]] void MissingPalette(std::string_view name);
// Image memory exhausted.
[[noreturn]] void OutOfImageMemory();
// A data file that is present but damaged: one line naming the file and the
// problem, after text mode.
[[noreturn]] void DamagedFile(std::string_view name, std::string_view problem);

// ---- Data files ----------------------------------------------------------
// Names are matched without regard to case: an exact match first, otherwise
// the one file whose name matches ignoring case.

void SetDataDir(const std::filesystem::path& dir);
const std::filesystem::path& DataDir();
// Settles the data folder: `given` (--data) when not empty, otherwise the
// first of `candidates` that holds the show's data, or the first candidate
// when none does. The folders looked at are kept for MissingDataHint().
void SelectDataDir(const std::filesystem::path& given, const std::vector<std::filesystem::path>& candidates);
// A folder holds the show's data when it holds the music module or any picture.
bool HoldsShowData(const std::filesystem::path& dir);
// One line for the user after a missing data file: the folders that were
// looked in, and --data.
std::string MissingDataHint();
std::optional<std::filesystem::path> FindDataFile(std::string_view name);
// Opens a data file for binary reading, or returns null.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using DataFile = std::unique_ptr<std::FILE, FileCloser>;
DataFile OpenDataFile(std::string_view name);

// ---- Palettes and colour-mixing tables ----------------------------------

// Reads the palette from the last 768 bytes of a file (bytes / 4); when
// antipal is given, also its five-bit copy (values >> 1). A file that is not
// a picture whose pixel codes end where that palette begins is still read so,
// after one line on stderr naming it.
void Paletti(const char* tiedosto, uint8_t* palette, int* antipal);
void VaihdaPaletti(const uint8_t* paletti);
// The palette the three above last gave the platform (all zeros before the
// first); the platform itself keeps no copy anyone can read.
using PaletteValues = std::array<uint8_t, kPaletteBytes>;
const PaletteValues& PaletteInForce();
// Gives the platform a palette and records it as the one in force.
void WritePalette(const uint8_t* palette);
// Forgets the palette in force (zeros again) without writing to the platform.
void ForgetPalette();
void TummennettuPaletti(const uint8_t* paletti, int perc);
void VaalennettuPaletti(const uint8_t* paletti, int perc);
uint8_t Mix(uint8_t _v1, uint8_t _v2, int s1, int s2, const uint8_t* antialias, const int* antipal);
// In a namespace: at global scope a name beginning with an underscore is
// reserved to the C++ implementation.
namespace show {
uint8_t _mix(int32_t perc, uint8_t c1, uint8_t c2, const uint8_t* antialias, const uint8_t* pal);
}  // namespace show

// ---- Picture files' pixel codes -------------------------------------------
// A picture file holds a header, run-length coded pixels (a byte up to 192 is
// one pixel of that value; 193 + n - 1 followed by a value is a run of n,
// 1 <= n <= 63) and a 768-byte palette at its end.

// How far the codes reached: the byte after the last one taken (header
// included) and the pixels made.
struct PzxCodes {
  size_t end = 0;
  size_t pixels = 0;
};
// Walks the codes of `file` from byte `from` until `total` pixels are made
// (the surplus of a last run is dropped) or the file ends; stores the pixels
// in `out` when given (a run whose value byte is cut off makes none).
PzxCodes WalkPzxCodes(const std::vector<uint8_t>& file, size_t from, size_t total, uint8_t* out);
// Where the palette (the last 768 bytes) lies against codes that end at
// byte `codes_end`: an empty string when it begins just there, otherwise
// one clause saying how far off it is.
std::string PzxPaletteProblem(size_t file_size, size_t codes_end);

inline constexpr int kColourTableBytes = 32768;
// Loads a 32768-byte colour-mixing table; a missing file is Whine(whine).
// A short file is refused as damaged (rest would be undefined).
std::unique_ptr<uint8_t[]> LoadColourTable(const char* tiedosto, const char* whine);
