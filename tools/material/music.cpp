// The soundtrack "ltanssi.xm": an eight-channel module in A minor at 125 BPM,
// its samples made by the synthesizer and its score written below, one
// section per pattern.
//
// Notation of a section (64 rows, four bars of sixteen rows):
//   chords  four chord names, one per bar ("Am", "F", "G#m", "Bb").
//   drums   step strings of 16 (repeated every bar) or 64 steps; spaces and
//           '|' are ignored. '.' is silence; kick/snare: 'x' hit, 'o' softer,
//           'g' ghost, 'r' a roll stroke that grows louder toward the end of
//           the pattern; hats: 'x' closed, 'g' soft closed, 'o' open.
//   bass    'R' root, 'O' root an octave up, '5' fifth, '-' release, '.' hold.
//   pad     'x' strikes the bar's chord, '-' releases, '.' holds.
//   arp     '0'..'6': chord tones upward (root, third, fifth, octave, ...).
//   lead    "E5:6 D5:2 .:4": note and length in rows, '.' a rest; the
//           lengths add up to 64. The echo channel repeats the lead three
//           rows later, softer, on the other side.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "generators.h"
#include "synth.h"
#include "xm_writer.h"

namespace material {

namespace {

// Builds an eight-channel XM module in memory from a table of text-scored sections and writes it
// as ltanssi.xm. Each Section is parsed on its own. Steps spreads drum and accompaniment strings
// over 64 rows, Chords and PitchClass read the four bar chords, and Melody turns the lead string
// into timed events. MakePattern then fills one 64 × 8 cell grid from all of them and fails with
// the section's name on any malformed input. ComposeMusic makes one pattern per section in table
// order, so kOrder's values are positions in Sections(), and it builds the instruments in the
// order the InstrumentNumber values expect.
constexpr int kRows = 64;
constexpr int kChannels = 8;

// Each value is a column index within a pattern row, so every channel must stay below kChannels.
enum Channel { kKickCh, kSnareCh, kHatCh, kBassCh, kPadCh, kArpCh, kLeadCh, kEchoCh };
// Numbering starts at 1 and must follow the order in which MakeInstruments pushes the instruments;
// reordering one list without the other sends notes to the wrong sound.
enum InstrumentNumber : uint8_t {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kBass,
  kPadMinor,
  kPadMajor,
  kPluck,
  kLead,
};

// Mix levels (volume column, 0..64).
constexpr int kKickLevel = 58;
constexpr int kSnareLevel = 56;
constexpr int kHatLevel = 30;
constexpr int kBassLevel = 48;
constexpr int kPadLevel = 36;
constexpr int kArpLevel = 26;
constexpr int kLeadLevel = 46;
constexpr int kEchoLevel = 17;
// Used as the parameter of the echo cells' effect in MakePattern.
constexpr uint8_t kEchoPan = 0xC8;

// Every string is parsed when the section's pattern is made. An empty drum, bass, pad or arp
// string means 64 silent rows, and an empty lead means key-offs only. Initialisers that stop
// before the last three fields keep the defaults below; the turnaround, for example, gives only an
// arpShift of 2.
struct Section {
  const char* name;
  const char* chords;
  const char* kick;
  const char* snare;
  const char* hats;
  const char* bass;
  const char* pad;
  const char* arp;
  const char* lead;
  int arpShift = 0;       // chord tones to move the arpeggio up
  int leadLevel = kLeadLevel;
  int arpLevel = kArpLevel;
};

// Drum and accompaniment figures.
constexpr const char* kFour = "x...x...x...x...";
constexpr const char* kBackbeat = "....x.......x...";
constexpr const char* kHatsIntro = "..g...g...g...g.";
constexpr const char* kHatsMain = "g.o.g.o.g.o.g.o.";
constexpr const char* kHatsBusy = "gxoxgxoxgxoxgxox";
constexpr const char* kBassOffbeat = "..R-..R-..R-..O-";
constexpr const char* kBassDrive = "..R-..R-.RR-..O5";
constexpr const char* kPadBars = "x...............";
constexpr const char* kArpRun = "0123432101234321";
constexpr const char* kArpEighths = "0.1.2.3.4.3.2.1.";

// The melodies.
constexpr const char* kThemeA1 =
    "E5:6 D5:2 C5:4 B4:2 C5:2 | A4:6 C5:2 F5:4 E5:2 C5:2 | G4:6 C5:2 E5:4 D5:2 C5:2 | D5:8 B4:4 G4:4";
constexpr const char* kThemeA2 =
    "E5:6 D5:2 C5:4 B4:2 C5:2 | A4:6 C5:2 F5:4 A5:2 G5:2 | G5:4 F5:2 E5:2 D5:4 B4:4 | G#4:4 B4:4 E5:8";
constexpr const char* kThemeB1 =
    "A5:4 G5:2 F5:2 E5:4 F5:2 G5:2 | G5:6 D5:2 B4:4 D5:4 | E5:4 C5:2 E5:2 A5:8 | G5:2 A5:2 B5:2 C6:2 B5:4 A5:4";
constexpr const char* kThemeB2 =
    "A5:4 G5:2 F5:2 E5:4 F5:2 G5:2 | G5:4 A5:2 B5:2 D6:4 B5:4 | B5:6 G#5:2 E5:8 | G#5:4 B5:4 E6:4 D6:2 B5:2";
constexpr const char* kBreak1 = "F5:8 E5:4 D5:4 | E5:8 C5:8 | C5:8 A4:4 C5:4 | D5:12 .:4";
constexpr const char* kBreak2 = "F5:8 A5:4 F5:4 | E5:12 C5:4 | A5:8 G5:4 F5:4 | E5:8 G#5:4 B5:4";
constexpr const char* kThemeC1 =
    "C5:2 F5:2 A5:2 F5:2 C6:4 A5:4 | G5:2 E5:2 C5:2 E5:2 G5:4 C6:4 | B5:2 D6:2 B5:2 G5:2 D5:4 G5:4 | "
    "A5:2 E5:2 C5:2 E5:2 A5:8";
constexpr const char* kThemeC2 =
    "C5:2 F5:2 A5:2 F5:2 C6:4 A5:4 | G5:2 E5:2 C5:2 E5:2 G5:4 C6:4 | B5:4 A5:2 G5:2 F5:2 E5:2 D5:4 | "
    "E5:2 G#5:2 B5:2 E6:2 B5:8";

// The sections, in pattern order.
const std::vector<Section>& Sections() {
  // Built once on first call; the returned reference stays valid for the whole run.
  static const std::vector<Section> sections = {
      {"intro", "Am F C G", "", "", kHatsIntro, "", kPadBars, kArpEighths, "", 0, kLeadLevel, 20},
      {"intro 2", "Am F C G", "x...x...x...x... | x...x...x...x... | x...x...x...x... | x...x...x.x.x.x.",
       "................ | ................ | ................ | ....x.......rrrr", kHatsIntro,
       "R.......R.......", kPadBars, kArpRun, ""},
      {"groove", "Am F C G", kFour, kBackbeat, kHatsMain, kBassOffbeat, kPadBars, kArpRun, ""},
      {"groove turn", "Am F G E", "x...x...x...x... | x...x...x...x... | x...x...x...x... | x...x...x...x.x.",
       "....x.......x... | ....x.......x... | ....x.......x... | ....x...x.x.rrrr", kHatsMain, kBassOffbeat,
       kPadBars, kArpRun, ""},
      {"theme A", "Am F C G", kFour, kBackbeat, kHatsMain, kBassOffbeat, kPadBars, kArpRun, kThemeA1, 0, kLeadLevel,
       20},
      {"theme A answer", "Am F G E", kFour,
       "....x.......x... | ....x.......x... | ....x.......x... | ....x.......x.xx", kHatsMain, kBassOffbeat,
       kPadBars, kArpRun, kThemeA2, 0, kLeadLevel, 20},
      {"theme B", "F G Am Am", kFour, kBackbeat, kHatsBusy, kBassDrive, kPadBars, kArpRun, kThemeB1, 1, kLeadLevel,
       20},
      {"theme B answer", "F G E E", kFour,
       "....x.......x... | ....x.......x... | ....x.......x... | ....x...x.x.rrrr", kHatsBusy, kBassDrive,
       kPadBars, kArpRun, kThemeB2, 1, kLeadLevel, 20},
      {"breakdown", "Dm Am F G", "", "", "", "R...............", kPadBars, kArpEighths, kBreak1, 0, 34, 24},
      {"breakdown rise", "Dm Am F E", "................ | ................ | x...x...x...x... | x...x...x.x.x.x.",
       "................ | ................ | x.......x....... | ....x.x.rrrrrrrr", kHatsIntro,
       "R.......R.......", kPadBars, kArpRun, kBreak2, 0, 38, 24},
      {"theme A lifted", "Am F C G", kFour, kBackbeat, kHatsBusy, kBassDrive, kPadBars, kArpRun, kThemeA1, 1,
       kLeadLevel, 20},
      {"theme A lifted answer", "Am F G E", kFour,
       "....x.......x... | ....x.......x... | ....x.......x... | ....x.....x.x.xx", kHatsBusy, kBassDrive,
       kPadBars, kArpRun, kThemeA2, 1, kLeadLevel, 20},
      {"theme C", "F C G Am", kFour, kBackbeat, kHatsMain, kBassOffbeat, kPadBars, kArpEighths, kThemeC1, 0,
       kLeadLevel, 22},
      {"theme C answer", "F C G E", kFour,
       "....x.......x... | ....x.......x... | ....x.......x... | ....x...x.x.rrrr", kHatsMain, kBassOffbeat,
       kPadBars, kArpEighths, kThemeC2, 0, kLeadLevel, 22},
      {"turnaround", "F G E E", "x...x...x...x... | x...x...x...x... | x...x...x...x... | x...x...x.x.x...",
       "....x.......x... | ....x.......x... | ....x.......x... | x.x.x.x.rrrrrrrr", kHatsBusy, kBassDrive,
       kPadBars, kArpRun, "", 2},
  };
  return sections;
}

// The song: intro, build, themes, breakdown, return; it loops to the build.
constexpr std::array<uint8_t, 21> kOrder = {0, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 10, 11, 6, 7, 12, 13, 10, 11, 14};
// An index into kOrder, not into the section table: position 2 of kOrder holds section 2,
// "groove". The largest kOrder value, 14, is the last of the fifteen sections.
constexpr int kRestart = 2;

// Every parse error goes through here, so a bad score stops the whole build with a runtime_error
// naming the section.
[[noreturn]] void Fail(const Section& s, const std::string& what) {
  throw std::runtime_error("music section \"" + std::string(s.name) + "\": " + what);
}

// A step string without its spacing, spread over 64 rows.
std::string Steps(const Section& s, const char* text) {
  std::string steps;
  for (const char* p = text; *p; ++p) {
    if (*p != ' ' && *p != '|') steps += *p;
  }
  // A blank part becomes 64 rests, so sections may leave any part empty.
  if (steps.empty()) return std::string(kRows, '.');
  // A one-bar figure such as kFour is repeated to fill four bars. The 64-step strings with '|'
  // separators pass through unchanged once their spacing is dropped. Any other count, say 32,
  // fails.
  if (steps.size() == 16) return steps + steps + steps + steps;
  if (steps.size() != kRows) Fail(s, "step string of " + std::to_string(steps.size()) + " steps");
  return steps;
}

// Reads a letter and an optional '#' or 'b' starting at i and leaves i on the next character for
// the caller. For "G#m", base 7 plus the sharp gives 8, and i stops at 'm'.
int PitchClass(const Section& s, std::string_view name, size_t& i) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (i >= name.size() || name[i] < 'A' || name[i] > 'G') Fail(s, "bad note name " + std::string(name));
  int pc = base[name[i] - 'A'];
  ++i;
  if (i < name.size() && name[i] == '#') ++pc, ++i;
  else if (i < name.size() && name[i] == 'b') --pc, ++i;
  // Adding 12 wraps a flat below C: "Cb" gives -1, which becomes 11.
  return (pc + 12) % 12;
}

struct Chord {
  int root;  // pitch class
  bool minor;
  // Chord tone k upward from the root: root, third, fifth, octave, ...
  int Tone(int k) const {
    const int steps[] = {0, minor ? 3 : 4, 7};
    // Every three chord tones add an octave. In a minor chord k = 4 gives 12 + 3 = 15 semitones.
    // The highest the arpeggio can ask for, digit 6 with arpShift 2, is k = 8, which gives 24 + 7
    // = 31.
    return (k / 3) * 12 + steps[k % 3];
  }
};

std::array<Chord, 4> Chords(const Section& s) {
  std::array<Chord, 4> chords{};
  size_t n = 0;
  std::string_view text = s.chords;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (n == 4) Fail(s, "more than four chords");
    Chord c{};
    c.root = PitchClass(s, text, i);
    // Only a lowercase 'm' right after the name marks minor. "Bb" never reaches this test, because
    // PitchClass already consumed the 'b' as a flat.
    c.minor = i < text.size() && text[i] == 'm';
    if (c.minor) ++i;
    chords[n++] = c;
  }
  if (n != 4) Fail(s, "fewer than four chords");
  return chords;
}

// Note numbers (C-0 = 0) of a pitch class placed in a register [low, low + 11].
int InRegister(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }
constexpr int kBassLow = 19;  // G-1
constexpr int kPadLow = 42;   // F#-3

// XM note values count from 1 because 0 means no note, so note numbers 0..95 are written as 1..96.
uint8_t XmNote(const Section& s, int n) {
  if (n < 0 || n > 95) Fail(s, "note out of range");
  return uint8_t(n + 1);
}

struct LeadEvent {
  int row;
  int note;  // C-0 = 0, or -1 for a rest
};

// Each event is stamped with the running row at which it starts. "E5:6 D5:2" gives note 64 at row
// 0 and note 62 at row 6. Octave digits up to 7 are accepted here, but XmNote later rejects
// anything above 95.
std::vector<LeadEvent> Melody(const Section& s) {
  std::vector<LeadEvent> events;
  std::string_view text = s.lead;
  size_t i = 0;
  int row = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '|') {
      ++i;
      continue;
    }
    int note = -1;
    if (text[i] == '.') {
      ++i;
    } else {
      const int pc = PitchClass(s, text, i);
      if (i >= text.size() || text[i] < '0' || text[i] > '7') Fail(s, "note without octave");
      // B#/Cb cross the octave boundary the other way; not used.
      note = (text[i] - '0') * 12 + pc;
      ++i;
    }
    if (i >= text.size() || text[i] != ':') Fail(s, "note without length");
    ++i;
    int length = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') length = length * 10 + (text[i++] - '0');
    if (length <= 0) Fail(s, "zero length");
    events.push_back({row, note});
    row += length;
  }
  // An empty lead yields no events and skips the 64-row check.
  if (!events.empty() && row != kRows) Fail(s, "melody lasts " + std::to_string(row) + " rows");
  return events;
}

// The result is clamped to 1..64, so a weak factor still sounds and never passes the XM maximum.
// For example, kick level 58 at the ghost factor 0.45 gives 26.1, which rounds to 26.
int Scale(int level, double factor) { return std::max(1, std::min(64, int(std::lround(level * factor)))); }

xm::Pattern MakePattern(const Section& s) {
  xm::Pattern p;
  p.rows = kRows;
  // Cells are stored row by row, eight per row, and reached only through the cell lambda below.
  p.cells.assign(size_t(kRows) * kChannels, xm::Cell{});
  auto cell = [&](int row, int ch) -> xm::Cell& { return p.cells[size_t(row) * kChannels + size_t(ch)]; };
  const auto chords = Chords(s);
  // Row r lies in bar r / 16, so rows 0..15 take the first chord and rows 48..63 the fourth.
  auto chordAt = [&](int row) { return chords[size_t(row / 16)]; };

  const std::string kick = Steps(s, s.kick), snare = Steps(s, s.snare), hats = Steps(s, s.hats);
  const std::string bass = Steps(s, s.bass), pad = Steps(s, s.pad), arp = Steps(s, s.arp);
  for (int r = 0; r < kRows; ++r) {
    // Grows linearly from 0.3 at row 0 to 1.0 at row 63. An 'r' at row 60 gets about 0.97, so
    // snare level 56 becomes 54.
    const double roll = 0.3 + 0.7 * r / (kRows - 1);
    // Every drum hit uses the same note; only the instrument and the volume vary. Each allowed
    // list limits its channel's symbols, so an 'r' in the kick string fails.
    auto hit = [&](char c, int ch, uint8_t instrument, int level, const char* allowed) {
      if (c == '.') return;
      if (std::string_view(allowed).find(c) == std::string_view::npos) Fail(s, std::string("unknown step '") + c + "'");
      const double f = c == 'x' ? 1.0 : c == 'o' ? 0.75 : c == 'g' ? 0.45 : roll;
      cell(r, ch) = {xm::Note(4, 0), instrument, xm::SetVolume(Scale(level, f)), 0, 0};
    };
    hit(kick[size_t(r)], kKickCh, kKick, kKickLevel, "xog");
    hit(snare[size_t(r)], kSnareCh, kSnare, kSnareLevel, "xogr");
    const char h = hats[size_t(r)];
    if (h != '.') {
      if (h != 'x' && h != 'g' && h != 'o') Fail(s, std::string("unknown hat step '") + h + "'");
      // 'o' selects the open hat and the other two symbols the closed one; 'g' plays at 0.55 and
      // 'o' at 0.8 of the hat level.
      cell(r, kHatCh) = {xm::Note(4, 0), h == 'o' ? kOpenHat : kClosedHat,
                         xm::SetVolume(Scale(kHatLevel, h == 'g' ? 0.55 : h == 'o' ? 0.8 : 1.0)), 0, 0};
    }

    const Chord c = chordAt(r);
    const char b = bass[size_t(r)];
    if (b == '-') {
      // Writes only a key-off into the note field and leaves the rest of the cell empty.
      cell(r, kBassCh).note = xm::kKeyOff;
    } else if (b != '.') {
      // The root lies in notes 19..30. 'O' adds 12 and '5' adds 7, which stays far below the limit
      // of 95.
      const int root = InRegister(c.root, kBassLow);
      int n = root;
      if (b == 'O') n = root + 12;
      else if (b == '5') n = root + 7;
      else if (b != 'R') Fail(s, std::string("unknown bass step '") + b + "'");
      cell(r, kBassCh) = {XmNote(s, n), kBass, xm::SetVolume(kBassLevel), 0, 0};
    }

    const char pd = pad[size_t(r)];
    if (pd == '-') {
      cell(r, kPadCh).note = xm::kKeyOff;
    } else if (pd == 'x') {
      // The pad plays only the chord's root in its register. Major or minor comes only from
      // choosing between the two pad instruments.
      cell(r, kPadCh) = {XmNote(s, InRegister(c.root, kPadLow)), c.minor ? kPadMinor : kPadMajor,
                         xm::SetVolume(kPadLevel), 0, 0};
    } else if (pd != '.') {
      Fail(s, std::string("unknown pad step '") + pd + "'");
    }

    const char a = arp[size_t(r)];
    if (a >= '0' && a <= '6') {
      // The offset is counted from the pad-register root. For Am with digit '4' and arpShift 1,
      // the note is 45 + Tone(5) = 45 + 19 = 64. Rows on a beat (every fourth row) get the full
      // arpLevel, and the others get 80 %.
      const int n = InRegister(c.root, kPadLow) + c.Tone(a - '0' + s.arpShift);
      const double accent = r % 4 == 0 ? 1.0 : 0.8;
      cell(r, kArpCh) = {XmNote(s, n), kPluck, xm::SetVolume(Scale(s.arpLevel, accent)), 0, 0};
    } else if (a != '.') {
      Fail(s, std::string("unknown arpeggio step '") + a + "'");
    }
  }

  const std::vector<LeadEvent> melody = Melody(s);
  if (melody.empty()) {
    // Silence whatever the previous section left sounding.
    cell(0, kLeadCh).note = xm::kKeyOff;
    // Row 3 is where the echo of a row-0 event would fall.
    cell(3, kEchoCh).note = xm::kKeyOff;
  }
  for (const LeadEvent& e : melody) {
    // A rest becomes a bare key-off with no instrument or volume, on both the lead and the echo.
    const uint8_t note = e.note < 0 ? xm::kKeyOff : XmNote(s, e.note);
    xm::Cell& lead = cell(e.row, kLeadCh);
    lead = e.note < 0 ? xm::Cell{note, 0, 0, 0, 0} : xm::Cell{note, kLead, xm::SetVolume(s.leadLevel), 0, 0};
    // Notes starting on rows 61..63 would echo past the pattern's end, so they get no echo.
    const int echoRow = e.row + 3;
    if (echoRow < kRows) {
      // The echo is the lead instrument at kEchoLevel, with XM effect 0x08 (set panning) taking
      // kEchoPan as its parameter.
      cell(echoRow, kEchoCh) = e.note < 0 ? xm::Cell{note, 0, 0, 0, 0}
                                          : xm::Cell{note, kLead, xm::SetVolume(kEchoLevel), 0x08, kEchoPan};
    }
  }
  return p;
}

xm::Instrument MakeInstrument(const char* name, xm::Sample sample) {
  xm::Instrument ins;
  ins.name = name;
  ins.samples.push_back(std::move(sample));
  return ins;
}

// The push order defines the instrument numbers 1..9 and must stay in step with InstrumentNumber.
std::vector<xm::Instrument> MakeInstruments() {
  using synth::ToSample;
  std::vector<xm::Instrument> list;
  list.push_back(MakeInstrument("kick", ToSample(synth::Kick(), "kick", 0.95, 128)));
  list.push_back(MakeInstrument("snare", ToSample(synth::Snare(), "snare", 0.9, 140)));
  list.push_back(MakeInstrument("closed hat", ToSample(synth::ClosedHat(), "closed hat", 0.9, 180)));
  list.push_back(MakeInstrument("open hat", ToSample(synth::OpenHat(), "open hat", 0.9, 180)));

  xm::Instrument bass = MakeInstrument("bass", ToSample(synth::Bass(), "bass", 0.9, 128));
  // Four points are given as (tick, volume). Sustain 2 holds the third point while the note is
  // held, and after a key-off the envelope runs on and the fadeout applies.
  bass.volume.points = {{0, 64}, {6, 56}, {24, 44}, {28, 0}};
  bass.volume.sustain = 2;
  bass.fadeout = 0x400;
  list.push_back(std::move(bass));

  // Minor comes first so that "pad minor" becomes instrument 6 (kPadMinor) and "pad major"
  // instrument 7.
  for (bool minor : {true, false}) {
    const char* name = minor ? "pad minor" : "pad major";
    xm::Instrument pad = MakeInstrument(name, ToSample(synth::Pad(minor), name, 0.9, 140));
    pad.volume.points = {{0, 20}, {28, 64}, {60, 52}, {100, 0}};
    pad.volume.sustain = 2;
    pad.fadeout = 0x200;
    list.push_back(std::move(pad));
  }

  list.push_back(MakeInstrument("pluck", ToSample(synth::Pluck(), "pluck", 0.9, 84)));

  xm::Instrument lead = MakeInstrument("lead", ToSample(synth::Lead(), "lead", 0.9, 104));
  lead.volume.points = {{0, 24}, {2, 64}, {14, 50}, {22, 0}};
  lead.volume.sustain = 2;
  lead.fadeout = 0x300;
  // Only the lead gets vibrato, which sweeps in over 60 ticks.
  lead.vibratoType = 0;
  lead.vibratoSweep = 60;
  lead.vibratoDepth = 6;
  lead.vibratoRate = 24;
  list.push_back(std::move(lead));
  return list;
}

}  // namespace

// Speed 6 gives six ticks per row at 125 BPM. Patterns are appended in Sections() order, which is
// what makes kOrder's indices valid.
xm::Module ComposeMusic() {
  xm::Module m;
  m.name = "Seitseman";
  m.tracker = "seitseman-material";
  m.channels = kChannels;
  m.speed = 6;
  m.bpm = 125;
  m.linearFrequencies = true;
  m.order.assign(kOrder.begin(), kOrder.end());
  m.restart = kRestart;
  for (const Section& s : Sections()) m.patterns.push_back(MakePattern(s));
  m.instruments = MakeInstruments();
  return m;
}

void MakeMusic(const std::filesystem::path& dir) { WriteBytes(dir, "ltanssi.xm", xm::Write(ComposeMusic())); }

}  // namespace material
