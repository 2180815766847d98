// The module writer, read back by an independent player library.
#include "xm_writer.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace material::xm;

// A small module that uses every part of the format the writer knows.
Module Fixture() {
  Module m;
  m.name = "fixture";
  m.channels = 2;
  m.speed = 3;
  m.bpm = 140;
  // The order plays patterns 1, 0, 1 and loops back to position 1. The rejection test sets restart
  // to 3, which equals the order's length.
  m.order = {1, 0, 1};
  m.restart = 1;

  Pattern a;
  a.rows = 4;
  // Cells are stored row by row, channel by channel: with 2 channels, index 3 is row 1 of channel
  // 1 and index 6 is row 3 of channel 0. The read-back test looks for the key off and the second
  // note at exactly those places.
  a.cells.assign(8, Cell{});
  a.cells[0] = {Note(4, 9), 1, SetVolume(40), 0x08, 0xC0};  // every column
  a.cells[3] = {kKeyOff, 0, 0, 0, 0};
  a.cells[6] = {Note(2, 0), 2, 0, 0, 0};
  Pattern b;
  b.rows = 8;
  b.cells.assign(16, Cell{});
  // Index 15 is the last cell, row 7 of channel 1, so the second pattern is written out to its
  // final cell.
  b.cells[15] = {Note(7, 11), 2, SetVolume(64), 0x0C, 0x20};
  m.patterns = {a, b};

  Instrument looped;
  looped.name = "looped";
  Sample s;
  s.name = "wrapping";
  // Extremes next to each other make the differences wrap around.
  s.data = {0, 32767, -32768, 32767, -1, 1, -32768, 12345, -12345, 0};
  s.loop = Loop::kForward;
  // The loop runs from frame 2 for 8 frames and ends at 10, exactly the length of the data. A
  // start of 3 would end at 11, past the data.
  s.loopStart = 2;
  s.loopLength = 8;
  s.volume = 50;
  s.finetune = -20;
  s.panning = 200;
  s.relativeNote = 12;
  looped.samples.push_back(s);
  // Points are (tick, value) pairs with rising ticks. Sustain 2 names the third point, (20, 32); 4
  // would be past the last of the four points.
  looped.volume.points = {{0, 0}, {4, 64}, {20, 32}, {40, 0}};
  looped.volume.sustain = 2;
  looped.fadeout = 0x400;
  looped.vibratoType = 0;
  looped.vibratoSweep = 30;
  // The player reads this depth back four times larger, as 20.
  looped.vibratoDepth = 5;
  looped.vibratoRate = 33;

  Instrument once;
  once.name = "once";
  Sample t;
  t.name = "eight bit";
  t.sixteenBit = false;
  // Every value is a multiple of 256, so its top byte, which the 8-bit read-back compares against,
  // carries the whole value: 32512 >> 8 is 127 and -32768 >> 8 is -128.
  t.data = {0, 256, -256, 32512, -32768, 512};
  once.samples.push_back(t);
  m.instruments = {looped, once};
  return m;
}

// Owns one player context for as long as it lives. The constructor loads the bytes from memory and
// records whether that worked. The destructor releases the module only if it was loaded, then
// frees the context.
struct Loaded {
  xmp_context ctx = xmp_create_context();
  bool ok = false;
  explicit Loaded(const std::vector<uint8_t>& bytes) {
    ok = xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) == 0;
  }
  ~Loaded() {
    if (ok) xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  // Asks the context for its module info. The returned pointer belongs to the context, so it is
  // usable only while this Loaded lives.
  const xmp_module* mod() {
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    return info.mod;
  }
};

TEST(XmWriter, HeaderAndPackedCellsAreLaidOutAsTheFormatSays) {
  Module m;
  m.name = "layout";
  m.channels = 1;
  m.order = {0};
  Pattern p;
  p.rows = 3;
  p.cells = {{Note(4, 0), 1, SetVolume(64), 0x0F, 0x06}, {}, {Note(3, 2), 0, SetVolume(10), 0, 0}};
  m.patterns = {p};
  m.instruments.resize(1);  // no samples: a bare instrument header
  const auto bytes = Write(m);

  ASSERT_GT(bytes.size(), 360u);
  // The header starts with the 17-byte signature, then the name padded with spaces to 20 bytes,
  // then 0x1A at offset 37.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
  EXPECT_EQ(std::string(bytes.begin() + 17, bytes.begin() + 37), "layout              ");
  EXPECT_EQ(bytes[37], 0x1A);
  EXPECT_EQ(bytes[58], 0x04);  // version 0x0104, little-endian
  EXPECT_EQ(bytes[59], 0x01);
  // The header size is counted from offset 60 itself, so 276 puts the first pattern at 60 + 276 =
  // 336.
  EXPECT_EQ(bytes[60] | bytes[61] << 8, 276);
  EXPECT_EQ(bytes[74] | bytes[75] << 8, 1);  // linear frequency table

  // Pattern header at 60 + 276, then the packed cells: a full cell as five
  // plain bytes, an empty cell as a bare mask, a partial cell as mask + fields.
  const size_t at = 336;
  // The pattern header is 9 bytes: its own length, a packing byte, the row count at +5 and the
  // packed data size at +7.
  EXPECT_EQ(bytes[at], 9);
  EXPECT_EQ(bytes[at + 5] | bytes[at + 6] << 8, 3);
  // The full cell is written as five plain bytes with no mask. The empty cell is 0x80 alone. The
  // third cell is mask 0x85 (0x80 plus note bit 1 and volume bit 4), then note 39 and volume 0x1A.
  // The bytes show SetVolume(64) as 0x50, SetVolume(10) as 0x1A, and Note(4, 0) and Note(3, 2) as
  // 49 and 39.
  const std::vector<uint8_t> expected = {49, 1, 0x50, 0x0F, 0x06, 0x80, 0x85, 39, 0x1A};
  EXPECT_EQ(bytes[at + 7] | bytes[at + 8] << 8, int(expected.size()));
  const std::vector<uint8_t> packed(bytes.begin() + at + 9, bytes.begin() + at + 9 + expected.size());
  EXPECT_EQ(packed, expected);
  // After the only pattern comes the bare 29-byte instrument header, and nothing else.
  EXPECT_EQ(bytes.size(), at + 9 + expected.size() + 29);
}

TEST(XmWriter, PlayerReadsBackSongPatternsInstrumentsAndSamples) {
  const Module m = Fixture();
  Loaded loaded(Write(m));
  ASSERT_TRUE(loaded.ok);
  const xmp_module* mod = loaded.mod();
  EXPECT_STREQ(mod->name, "fixture");
  EXPECT_EQ(mod->chn, 2);
  EXPECT_EQ(mod->len, 3);
  EXPECT_EQ(mod->rst, 1);
  EXPECT_EQ(mod->spd, 3);
  EXPECT_EQ(mod->bpm, 140);
  EXPECT_EQ(mod->ins, 2);
  EXPECT_EQ(mod->smp, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mod->xxo[i], m.order[size_t(i)]);

  // The player keeps each channel of a pattern as a track: the pattern lists a track index per
  // channel, and that track holds the rows.
  auto event = [&](int pattern, int row, int channel) {
    return mod->xxt[mod->xxp[pattern]->index[channel]]->event[row];
  };
  EXPECT_EQ(mod->xxp[0]->rows, 4);
  EXPECT_EQ(mod->xxp[1]->rows, 8);
  // The player counts notes one octave higher than the file (C-0 is 13).
  const xmp_event full = event(0, 0, 0);
  EXPECT_EQ(full.note, Note(4, 9) + 12);
  EXPECT_EQ(full.ins, 1);
  EXPECT_EQ(full.vol, 41);  // the player stores volume + 1
  EXPECT_EQ(full.fxt, 0x08);
  EXPECT_EQ(full.fxp, 0xC0);
  EXPECT_EQ(event(0, 1, 1).note, XMP_KEY_OFF);
  EXPECT_EQ(event(0, 3, 0).note, Note(2, 0) + 12);
  EXPECT_EQ(event(0, 3, 0).ins, 2);
  // A cell left empty reads back as note 0.
  EXPECT_EQ(event(0, 2, 1).note, 0);
  EXPECT_EQ(event(1, 7, 1).note, Note(7, 11) + 12);
  EXPECT_EQ(event(1, 7, 1).vol, 65);
  EXPECT_EQ(event(1, 7, 1).fxp, 0x20);

  const xmp_instrument& ins = mod->xxi[0];
  EXPECT_STREQ(ins.name, "looped");
  EXPECT_EQ(ins.rls, 2 * 0x400);  // the player keeps the fadeout doubled
  ASSERT_EQ(ins.aei.npt, 4);
  EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_ON);
  EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_SUS);
  // The fixture sets a sustain point but no envelope loop, so only the sustain flag may be set.
  EXPECT_FALSE(ins.aei.flg & XMP_ENVELOPE_LOOP);
  EXPECT_EQ(ins.aei.sus, 2);
  // Envelope data is flattened as tick, value pairs. Entries 2 and 3 are the second point (4, 64),
  // and entry 6 is the last point's tick, 40.
  EXPECT_EQ(ins.aei.data[2], 4);
  EXPECT_EQ(ins.aei.data[3], 64);
  EXPECT_EQ(ins.aei.data[6], 40);
  // The second instrument has no envelope points, so its envelope must be off.
  EXPECT_FALSE(mod->xxi[1].aei.flg & XMP_ENVELOPE_ON);
  ASSERT_EQ(ins.nsm, 1);
  const xmp_subinstrument& sub = ins.sub[0];
  EXPECT_EQ(sub.vol, 50);
  EXPECT_EQ(sub.pan, 200);
  EXPECT_EQ(sub.xpo, 12);
  EXPECT_EQ(sub.fin, -20);
  EXPECT_EQ(sub.vsw, 30);
  EXPECT_EQ(sub.vde, 4 * 5);  // the player keeps the depth in finer steps
  EXPECT_EQ(sub.vra, 33);

  const xmp_sample& s16 = mod->xxs[sub.sid];
  const Sample& want = m.instruments[0].samples[0];
  ASSERT_EQ(s16.len, int(want.data.size()));
  EXPECT_TRUE(s16.flg & XMP_SAMPLE_16BIT);
  EXPECT_TRUE(s16.flg & XMP_SAMPLE_LOOP);
  EXPECT_FALSE(s16.flg & XMP_SAMPLE_LOOP_BIDIR);
  EXPECT_EQ(s16.lps, 2);
  // The loop end is start plus length: 2 + 8 = 10.
  EXPECT_EQ(s16.lpe, 10);
  // Each frame must come back exact, even where extremes sit side by side, as with 32767 next to
  // -32768.
  for (size_t i = 0; i < want.data.size(); ++i) {
    int16_t v;
    // The sample data is raw bytes. memcpy reads each 16-bit frame without assuming the buffer is
    // aligned for int16_t.
    std::memcpy(&v, s16.data + 2 * i, 2);
    EXPECT_EQ(v, want.data[i]) << "16-bit sample frame " << i;
  }

  const xmp_sample& s8 = mod->xxs[mod->xxi[1].sub[0].sid];
  const Sample& want8 = m.instruments[1].samples[0];
  ASSERT_EQ(s8.len, int(want8.data.size()));
  EXPECT_FALSE(s8.flg & (XMP_SAMPLE_16BIT | XMP_SAMPLE_LOOP));
  for (size_t i = 0; i < want8.data.size(); ++i) {
    // Each 8-bit frame must equal the top byte of the 16-bit value given to the writer.
    EXPECT_EQ(int8_t(s8.data[i]), want8.data[i] >> 8) << "8-bit sample frame " << i;
  }
}

TEST(XmWriter, RejectsModulesThatCannotBeWritten) {
  // Each entry breaks one rule in a fresh fixture. Restart 3 equals the order length, and pattern
  // 2 and instrument 3 do not exist. Sustain 4 is past the four points, a loop from 3 ends at 3 +
  // 8 = 11, past the 10 frames, and point 2's tick 3 falls below point 1's tick 4.
  const std::vector<std::pair<const char*, std::function<void(Module&)>>> broken = {
      {"restart past the order", [](Module& m) { m.restart = 3; }},
      {"order names a missing pattern", [](Module& m) { m.order.push_back(2); }},
      {"cells not rows x channels", [](Module& m) { m.patterns[0].cells.pop_back(); }},
      {"cell names a missing instrument", [](Module& m) { m.patterns[1].cells[0].instrument = 3; }},
      {"note past key off", [](Module& m) { m.patterns[1].cells[0].note = 98; }},
      {"thirteen envelope points",
       [](Module& m) {
         auto& pts = m.instruments[0].volume.points;
         pts.clear();
         // Ticks 0, 2, ... 24 keep rising, so the point count is the only thing wrong.
         for (uint16_t i = 0; i < 13; ++i) pts.push_back({uint16_t(i * 2), 10});
       }},
      {"sustain past the last point", [](Module& m) { m.instruments[0].volume.sustain = 4; }},
      {"envelope ticks going back", [](Module& m) { m.instruments[0].volume.points[2].first = 3; }},
      {"loop past the data", [](Module& m) { m.instruments[0].samples[0].loopStart = 3; }},
      {"no channels", [](Module& m) { m.channels = 0; }},
      {"no order", [](Module& m) { m.order.clear(); }},
  };
  for (const auto& [what, breakIt] : broken) {
    Module m = Fixture();
    breakIt(m);
    EXPECT_THROW(Write(m), std::invalid_argument) << what;
  }
}

TEST(XmWriter, TuningPlaysTheSampleAtItsOwnPitch) {
  struct Case {
    double rate, frequency;
    int rel, fine;
  };
  const Case cases[] = {
      {8363, 261.6255653, 0, 0},     // C-4 at the reference rate
      {16726, 261.6255653, 12, 0},   // twice the rate: an octave up
      {8363, 440.0, -9, 0},          // A-4 at the reference rate
      {44100, 440.0, 0, 0},          // checked by the formula below
      {22050, 220.0, 0, 0},
      {44100, 44100.0 / 800, 0, 0},
  };
  for (const Case& c : cases) {
    const Tuning t = TuneSample(c.rate, c.frequency);
    // Exact relativeNote and finetune are checked only where a case gives them or the rate is
    // 8363. The other cases are checked only by the pitch formula below.
    if (c.rel || c.fine || c.rate == 8363) {
      EXPECT_EQ(t.relativeNote, c.rel) << c.rate << " " << c.frequency;
      EXPECT_EQ(t.finetune, c.fine) << c.rate << " " << c.frequency;
    }
    // Note A-4 (57 semitones above C-0) must play the sample at the rate
    // that gives 440 Hz: rate * 440 / frequency, within a cent.
    const double played = 8363.0 * std::pow(2.0, (57 + t.relativeNote + t.finetune / 128.0 - 48) / 12.0);
    const double wanted = c.rate * 440.0 / c.frequency;
    // 1200 * log2 of the ratio is the error in cents.
    EXPECT_NEAR(1200 * std::log2(played / wanted), 0.0, 1.0) << c.rate << " " << c.frequency;
  }
}

}  // namespace
