// The Extended Module writer.
#include "xm_writer.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace material::xm {

namespace {

// A byte buffer that grows at the end. Every multi-byte field goes low byte first, so the whole
// module comes out little-endian.
class Out {
 public:
  void U8(unsigned v) { b_.push_back(uint8_t(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  // The low half goes first, so 276 becomes the bytes 14 01 00 00.
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // A fixed-width text field, padded with `pad`.
  void Text(std::string_view s, size_t width, char pad) {
    // A string longer than `width` is cut off; a shorter one is padded, so the field is always
    // exactly `width` bytes.
    for (size_t i = 0; i < width; ++i) U8(i < s.size() ? uint8_t(s[i]) : uint8_t(pad));
  }
  void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
  size_t size() const { return b_.size(); }
  // This overwrites two bytes already written as a placeholder, so `at` must be at least two bytes
  // before size().
  void PatchU16(size_t at, unsigned v) {
    b_[at] = uint8_t(v & 0xFF);
    b_[at + 1] = uint8_t((v >> 8) & 0xFF);
  }
  // Moves the buffer out, so it is meant to be called once, after everything has been written.
  std::vector<uint8_t> Take() { return std::move(b_); }

 private:
  std::vector<uint8_t> b_;
};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument("XM module: " + what);
}

// The envelope may have up to 12 points with values up to 64 and strictly increasing ticks. The
// sustain index must be below the point count. Loop start and end must be both -1 or both set,
// with start ≤ end < count, so an empty envelope must have no sustain and no loop.
void CheckEnvelope(const Envelope& e, const std::string& what) {
  const int n = int(e.points.size());
  Check(n <= 12, what + " has more than 12 points");
  for (int i = 0; i < n; ++i) {
    Check(e.points[i].second <= 64, what + " value above 64");
    Check(i == 0 || e.points[i].first > e.points[i - 1].first, what + " ticks not increasing");
  }
  Check(e.sustain < n, what + " sustain point out of range");
  Check((e.loopStart < 0) == (e.loopEnd < 0) && e.loopStart <= e.loopEnd && e.loopEnd < n,
        what + " loop out of range");
}

// Always 12 slots of (tick, value), 48 bytes in all. Slots past the envelope's points are zero.
void WriteEnvelopePoints(Out& out, const Envelope& e) {
  for (size_t i = 0; i < 12; ++i) {
    out.U16(i < e.points.size() ? e.points[i].first : 0);
    out.U16(i < e.points.size() ? e.points[i].second : 0);
  }
}

// Bit 0 turns the envelope on, bit 1 marks a sustain point and bit 2 a loop. An envelope without
// points gets 0 whatever its other fields say.
uint8_t EnvelopeType(const Envelope& e) {
  if (e.points.empty()) return 0;
  return uint8_t(1 | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0));
}

// A cell in the packed form: a mask byte with bit 7 set and one bit per
// column that follows, or the five plain bytes when every column is present
// (that costs no more).
void PackCell(Out& out, const Cell& c) {
  // A zero field sets no bit and writes no byte. A cell with only a note gives 0x81 and then the
  // note, 2 bytes instead of 5; 0x9F means all five fields are set.
  const uint8_t mask = uint8_t(0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                               (c.effect ? 8 : 0) | (c.param ? 16 : 0));
  if (mask == 0x9F) {
    out.U8(c.note);
    out.U8(c.instrument);
    out.U8(c.volume);
    out.U8(c.effect);
    out.U8(c.param);
    return;
  }
  out.U8(mask);
  if (c.note) out.U8(c.note);
  if (c.instrument) out.U8(c.instrument);
  if (c.volume) out.U8(c.volume);
  if (c.effect) out.U8(c.effect);
  if (c.param) out.U8(c.param);
}

}  // namespace

// Example: a sample recorded at 8363 Hz whose pitch is 440 Hz gives shift = 12·log2(1) − 9 = −9.
// That is relative note −9 with finetune 0, so A-4 (n = 57) plays it at 8363 Hz, its own rate.
Tuning TuneSample(double rate, double frequency) {
  // With linear frequencies, note n (C-0 = 0) plus the relative note and
  // finetune plays at 8363 * 2^((n + rel + fine/128 - 48) / 12) Hz; A-4 is
  // n = 57 at 440 Hz.
  const double shift = 12.0 * std::log2(rate * 440.0 / (8363.0 * frequency)) - 9.0;
  // The shift is rounded to the nearest semitone, and the remainder in 1/128 semitones becomes the
  // finetune. Example: rate 44100 and pitch 440 give shift ≈ 19.78, so rel = 20 and fine =
  // lround(−0.216·128) = −28.
  const double whole = std::floor(shift + 0.5);
  int fine = int(std::lround((shift - whole) * 128.0));
  int rel = int(whole);
  if (fine > 127) {
    fine -= 128;
    rel += 1;
  }
  // The relative note must fit in the signed byte range −96..95; outside it the call throws
  // instead of wrapping.
  if (rel < -96 || rel > 95) throw std::invalid_argument("XM module: sample pitch out of range");
  return {int8_t(rel), int8_t(fine)};
}

// Module-wide limits are checked before any byte is written. Pattern, instrument and sample limits
// are checked as each is reached, so a throw leaves no partial output for the caller.
std::vector<uint8_t> Write(const Module& m) {
  Check(m.channels >= 1 && m.channels <= 32, "channels must be 1..32");
  Check(!m.order.empty() && m.order.size() <= 256, "order length must be 1..256");
  Check(m.restart >= 0 && m.restart < int(m.order.size()), "restart position outside the order");
  Check(!m.patterns.empty() && m.patterns.size() <= 256, "pattern count must be 1..256");
  Check(m.instruments.size() <= 128, "more than 128 instruments");
  Check(m.speed >= 1 && m.speed <= 31, "speed must be 1..31");
  Check(m.bpm >= 32 && m.bpm <= 255, "BPM must be 32..255");
  // Every order entry must name an existing pattern, counting from 0.
  for (uint8_t p : m.order) Check(p < m.patterns.size(), "order names a missing pattern");

  Out out;
  // A fixed 60-byte prefix: the 17-byte ID text, the 20-byte name, 0x1A, the 20-byte tracker name
  // and the version word 0x0104.
  out.Text("Extended Module: ", 17, ' ');
  out.Text(m.name, 20, ' ');
  out.U8(0x1A);
  out.Text(m.tracker, 20, ' ');
  out.U16(0x0104);
  out.U32(276);  // header size from here: 20 bytes of fields + 256 order entries
  out.U16(unsigned(m.order.size()));
  out.U16(unsigned(m.restart));
  out.U16(unsigned(m.channels));
  out.U16(unsigned(m.patterns.size()));
  out.U16(unsigned(m.instruments.size()));
  out.U16(m.linearFrequencies ? 1 : 0);
  out.U16(unsigned(m.speed));
  out.U16(unsigned(m.bpm));
  // The order table always takes 256 bytes; positions past the song's length are written as 0.
  for (size_t i = 0; i < 256; ++i) out.U8(i < m.order.size() ? m.order[i] : 0);

  for (size_t p = 0; p < m.patterns.size(); ++p) {
    const Pattern& pat = m.patterns[p];
    const std::string what = "pattern " + std::to_string(p);
    Check(pat.rows >= 1 && pat.rows <= 256, what + " rows must be 1..256");
    // Cells are row-major, so row r, channel c is cells[r * channels + c].
    Check(pat.cells.size() == size_t(pat.rows) * size_t(m.channels), what + " cell count is not rows * channels");
    for (const Cell& c : pat.cells) {
      Check(c.note <= kKeyOff, what + " note above key off");
      // Instrument 0 means an empty column and the indices are 1-based, so a value equal to the
      // instrument count is still valid.
      Check(c.instrument <= m.instruments.size(), what + " names a missing instrument");
    }
    // The pattern header length counts its own 4 bytes plus the packing byte, the row count and
    // the packed size: 4 + 1 + 2 + 2 = 9.
    out.U32(9);
    out.U8(0);
    out.U16(unsigned(pat.rows));
    // The packed size is only known after the cells are packed, so a zero placeholder is written
    // here and patched afterwards.
    const size_t sizeAt = out.size();
    out.U16(0);
    const size_t start = out.size();
    for (const Cell& c : pat.cells) PackCell(out, c);
    const size_t packed = out.size() - start;
    Check(packed <= 0xFFFF, what + " packs to more than 65535 bytes");
    out.PatchU16(sizeAt, unsigned(packed));
  }

  for (size_t i = 0; i < m.instruments.size(); ++i) {
    const Instrument& ins = m.instruments[i];
    const std::string what = "instrument " + std::to_string(i + 1);
    Check(ins.samples.size() <= 16, what + " has more than 16 samples");
    CheckEnvelope(ins.volume, what + " volume envelope");
    CheckEnvelope(ins.panning, what + " panning envelope");
    Check(ins.fadeout <= 0xFFF, what + " fadeout above 0xFFF");
    Check(ins.vibratoType <= 3 && ins.vibratoDepth <= 15 && ins.vibratoRate <= 63, what + " vibrato out of range");
    // Key map entries are checked only when the instrument has samples; an instrument without
    // samples writes no key map.
    for (uint8_t k : ins.keymap) Check(ins.samples.empty() || k < ins.samples.size(), what + " key map names a missing sample");

    // An instrument without samples gets the short header: 4-byte size + 22-byte name + type byte
    // + 2-byte sample count = 29.
    if (ins.samples.empty()) {
      out.U32(29);
      out.Text(ins.name, 22, '\0');
      out.U8(0);
      out.U16(0);
      continue;
    }
    // 29 bytes as above, plus the 4-byte sample header size, 96 key map bytes, 2 × 48 envelope
    // bytes, 2 point counts, 6 sustain and loop bytes, 2 type bytes, 4 vibrato bytes, a 2-byte
    // fadeout and 22 zero bytes, comes to 263.
    out.U32(263);
    out.Text(ins.name, 22, '\0');
    out.U8(0);
    out.U16(unsigned(ins.samples.size()));
    out.U32(40);  // size of one sample header
    for (uint8_t k : ins.keymap) out.U8(k);
    WriteEnvelopePoints(out, ins.volume);
    WriteEnvelopePoints(out, ins.panning);
    out.U8(unsigned(ins.volume.points.size()));
    out.U8(unsigned(ins.panning.points.size()));
    // Sustain, loop start and loop end for each envelope, with −1 written as 0. The type byte from
    // EnvelopeType decides whether they count.
    for (const Envelope* e : {&ins.volume, &ins.panning}) {
      out.U8(e->sustain < 0 ? 0 : unsigned(e->sustain));
      out.U8(e->loopStart < 0 ? 0 : unsigned(e->loopStart));
      out.U8(e->loopEnd < 0 ? 0 : unsigned(e->loopEnd));
    }
    out.U8(EnvelopeType(ins.volume));
    out.U8(EnvelopeType(ins.panning));
    out.U8(ins.vibratoType);
    out.U8(ins.vibratoSweep);
    out.U8(ins.vibratoDepth);
    out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    out.Zeros(22);

    for (size_t s = 0; s < ins.samples.size(); ++s) {
      const Sample& smp = ins.samples[s];
      const std::string swhat = what + " sample " + std::to_string(s);
      const uint64_t frames = smp.data.size();
      if (smp.loop != Loop::kNone) {
        // A looped sample needs a non-empty loop that lies inside the data, counted in frames. The
        // sum is taken in 64 bits so that a large start plus length cannot wrap around.
        Check(smp.loopLength > 0 && uint64_t(smp.loopStart) + smp.loopLength <= frames, swhat + " loop outside the data");
      }
      Check(smp.volume <= 64, swhat + " volume above 64");
      const unsigned bytesPerFrame = smp.sixteenBit ? 2 : 1;
      // Lengths and loop bounds are stored in bytes, so each frame of a 16-bit sample counts
      // twice, both here and for the loop fields below.
      Check(frames * bytesPerFrame <= 0xFFFFFFFFu, swhat + " too long");
      out.U32(uint32_t(frames * bytesPerFrame));
      out.U32(smp.loop == Loop::kNone ? 0 : smp.loopStart * bytesPerFrame);
      out.U32(smp.loop == Loop::kNone ? 0 : smp.loopLength * bytesPerFrame);
      out.U8(smp.volume);
      out.U8(uint8_t(smp.finetune));
      // The loop kind goes in the low bits, and 0x10 marks 16-bit data.
      out.U8(unsigned(smp.loop) | (smp.sixteenBit ? 0x10 : 0));
      out.U8(smp.panning);
      out.U8(uint8_t(smp.relativeNote));
      out.U8(0);
      out.Text(smp.name, 22, '\0');
    }
    // Sample data follows all of the instrument's sample headers, each as
    // differences from the previous value (wrapping), starting from 0.
    for (const Sample& smp : ins.samples) {
      // Example: 16-bit values 100 then 90 are written as 100 and then 0xFFF6, which is −10
      // wrapped to 16 bits.
      if (smp.sixteenBit) {
        uint16_t last = 0;
        for (int16_t v : smp.data) {
          const uint16_t u = uint16_t(v);
          out.U16(uint16_t(u - last));
          last = u;
        }
      } else {
        uint8_t last = 0;
        for (int16_t v : smp.data) {
          // Only the high byte of each value is kept, so 0x1234 becomes 0x12 and −256 (0xFF00)
          // becomes 0xFF. The deltas then wrap in 8 bits.
          const uint8_t u = uint8_t(uint16_t(v) >> 8);
          out.U8(uint8_t(u - last));
          last = u;
        }
      }
    }
  }
  return out.Take();
}

}  // namespace material::xm
