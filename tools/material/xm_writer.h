// A writer for Extended Modules (the FastTracker 2 "XM" format, version
// 0x0104): song header and order table, packed patterns, instruments with a
// key map, volume/panning envelopes and auto-vibrato, and 8- or 16-bit
// delta-coded samples with forward or ping-pong loops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace material::xm {

// Note numbers as stored in a pattern: 1 is C-0, 96 is B-7, 97 releases the
// note (key off); 0 is an empty note column.
constexpr uint8_t kNoNote = 0;
constexpr uint8_t kKeyOff = 97;
// Note number (1..96) of octave `octave` (0..7) and semitone (0 = C .. 11 = B).
constexpr uint8_t Note(int octave, int semitone) { return uint8_t(octave * 12 + semitone + 1); }
// Volume-column byte that sets the volume to v (0..64).
constexpr uint8_t SetVolume(int v) { return uint8_t(0x10 + v); }

// One pattern cell. Zero fields are empty; the effect column is empty when
// both effect and param are 0.
struct Cell {
  uint8_t note = 0;
  uint8_t instrument = 0;  // 1-based
  uint8_t volume = 0;      // volume-column byte (0x10..0x50 sets 0..64)
  uint8_t effect = 0;
  uint8_t param = 0;
  bool operator==(const Cell&) const = default;
};

struct Pattern {
  int rows = 64;            // 1..256
  std::vector<Cell> cells;  // rows * channels, row-major
};

// An envelope of up to 12 points (tick, value); value 0..64. Disabled when
// there are no points.
struct Envelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;
  int sustain = -1;    // point index, -1 for none
  int loopStart = -1;  // loop from this point to loopEnd, -1 for none
  int loopEnd = -1;
};

enum class Loop : uint8_t { kNone = 0, kForward = 1, kPingPong = 2 };

struct Sample {
  std::string name;             // up to 22 characters
  std::vector<int16_t> data;    // signed PCM
  bool sixteenBit = true;       // false stores the high bytes only
  Loop loop = Loop::kNone;
  uint32_t loopStart = 0;       // in sample frames
  uint32_t loopLength = 0;      // in sample frames
  uint8_t volume = 64;          // 0..64
  int8_t finetune = 0;          // 1/128 semitone
  uint8_t panning = 128;        // 0 left .. 255 right
  int8_t relativeNote = 0;      // semitones; 0 plays C-4 at 8363 Hz
};

struct Instrument {
  std::string name;  // up to 22 characters
  std::vector<Sample> samples;
  std::array<uint8_t, 96> keymap{};  // sample index (0-based) for every note
  Envelope volume;
  Envelope panning;
  uint8_t vibratoType = 0;   // 0 sine, 1 square, 2 ramp down, 3 ramp up
  uint8_t vibratoSweep = 0;
  uint8_t vibratoDepth = 0;  // 0..15
  uint8_t vibratoRate = 0;   // 0..63
  uint16_t fadeout = 0;      // 0..0xFFF
};

struct Module {
  std::string name;                        // up to 20 characters
  std::string tracker = "seitseman-material";
  int channels = 8;                        // 1..32
  int speed = 6;                           // ticks per row
  int bpm = 125;
  bool linearFrequencies = true;
  std::vector<uint8_t> order;              // pattern numbers, 1..256 entries
  int restart = 0;                         // order position the song loops to
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;     // up to 128
};

// The relative note and finetune that make a sample recorded at `rate` Hz,
// whose pitch is `frequency` Hz, sound at the pitch of the notes it is played
// at (with linear frequencies).
struct Tuning {
  int8_t relativeNote;
  int8_t finetune;
};
Tuning TuneSample(double rate, double frequency);

// The bytes of the module. Throws std::invalid_argument naming the first field
// that is out of range.
std::vector<uint8_t> Write(const Module& module);

}  // namespace material::xm
