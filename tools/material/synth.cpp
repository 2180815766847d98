// Sample synthesis for the soundtrack: drums, bass, pads, plucks and lead.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace material::synth {

namespace {

// kRate is the sample rate at which every voice is computed, apart from Pad, which sets its own
// rate.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100;

// Linear fade over the last `seconds` of a one-shot sample, so that it ends
// at zero without a click.
void FadeTail(std::vector<double>& w, double rate, double seconds) {
  // The fade is clamped to the wave's length, so an empty wave is left unchanged. The sample i
  // places from the end is scaled by i / n, so the last sample becomes exactly 0. With n = 4, the
  // last four samples are scaled by 0, 0.25, 0.5 and 0.75.
  const size_t n = std::min(w.size(), size_t(seconds * rate));
  for (size_t i = 0; i < n; ++i) w[w.size() - 1 - i] *= double(i) / double(n);
}

// One period of a band-limited waveform, `size` points: harmonics 1..count of
// amplitude amp(h), sines in phase.
std::vector<double> Wavetable(int size, int count, const std::function<double(int)>& amp) {
  // Harmonic h completes h whole cycles across the table, so the table loops without a seam.
  // Harmonics with zero amplitude are skipped.
  std::vector<double> t(size_t(size), 0.0);
  for (int h = 1; h <= count; ++h) {
    const double a = amp(h);
    if (a == 0) continue;
    for (int i = 0; i < size; ++i) t[size_t(i)] += a * std::sin(2 * kPi * double(h) * i / size);
  }
  return t;
}

// Reads a wavetable at a phase given as the fraction num / den of a period.
double ReadTable(const std::vector<double>& t, uint64_t num, uint64_t den) {
  // The phase num / den is turned into a table position, and the two neighbouring points are
  // interpolated linearly. The index wraps, so a position in the last interval blends back into
  // point 0.
  const double pos = double(num) * double(t.size()) / double(den);
  const size_t i = size_t(pos);
  const double f = pos - double(i);
  return t[i % t.size()] * (1 - f) + t[(i + 1) % t.size()] * f;
}

// A one-shot note whose harmonics fade by an amplitude envelope and whose
// brightness follows a filter sweep: sum over h of amp(h) * gain(h * f, t).
// The sweep reaches `endCutoff` exactly at `sweepEnd` seconds and stays.
std::vector<double> SweptAdditive(double f, size_t length, double rate, int maxHarmonic,
                                  const std::function<double(int)>& amp, double startCutoff, double endCutoff,
                                  double tau, double sweepEnd, double q) {
  std::vector<double> w(length, 0.0);
  // The sweep is exp(-t / tau), rescaled so it runs from 1 at t = 0 to exactly 0 at sweepEnd. For
  // the bass, sweepEnd is 11200 / 44100 s ≈ 0.254 s and tau is 0.06, so tail is about 0.015. The
  // cutoff therefore starts at 2400 Hz and settles at 380 Hz.
  const double tail = std::exp(-sweepEnd / tau);
  std::vector<double> gains(size_t(maxHarmonic) + 1);
  for (size_t i = 0; i < length; ++i) {
    const double t = double(i) / rate;
    const double g = t >= sweepEnd ? 0.0 : (std::exp(-t / tau) - tail) / (1 - tail);
    const double cutoff = endCutoff + (startCutoff - endCutoff) * g;
    double s = 0;
    for (int h = 1; h <= maxHarmonic; ++h) {
      // Every harmonic is summed directly for every sample, each weighted by the resonant low-pass
      // gain at its own frequency. The phase comes from the sample index, so the harmonics stay in
      // phase.
      s += amp(h) * LowPassGain(h * f, cutoff, q) * std::sin(2 * kPi * h * f * double(i) / rate);
    }
    w[i] = s;
  }
  return w;
}

// Eight square waves at inharmonic ratios: the metallic body of a cymbal.
double Metal(double t) {
  // The sign of each sine gives a square wave. The eight waves are averaged, which keeps the
  // result within [-1, 1].
  static const double freqs[] = {263, 400, 421, 474, 587, 845, 1120, 1410};
  double s = 0;
  for (double f : freqs) s += std::sin(2 * kPi * f * 1.9 * t) >= 0 ? 1.0 : -1.0;
  return s / 8;
}

Voice Hat(double decay, double length, uint32_t seed) {
  Voice v;
  const size_t n = size_t(length * kRate);
  v.wave.resize(n);
  Noise noise(seed);
  // Two high-pass stages in series thin the noise-and-metal mix. The envelope rises over 0.8 ms
  // and then decays with the given time constant.
  Svf hp(7200, 0.8, kRate);
  Svf hp2(5000, 0.7, kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double raw = 0.75 * noise.Next() + 0.45 * Metal(t);
    const double x = hp2.Run(hp.Run(raw).high).high;
    const double env = std::min(1.0, t / 0.0008) * std::exp(-t / decay);
    v.wave[i] = x * env;
  }
  FadeTail(v.wave, kRate, std::min(0.02, length / 4));
  return v;
}

}  // namespace

void Svf::Set(double cutoff, double q, double rate) {
  // The cutoff is capped at 0.49 of the rate so that tan stays finite near Nyquist. k_ = 1 / q is
  // the damping.
  const double g = std::tan(kPi * std::min(cutoff, rate * 0.49) / rate);
  k_ = 1.0 / q;
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

// ic1_ and ic2_ hold the two integrator states between calls. v1 is the band-pass response, v2 the
// low-pass, and x - k*v1 - v2 the high-pass.
Svf::Out Svf::Run(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return {v2, v1, x - k_ * v1 - v2};
}

// This is the magnitude of a two-pole low-pass response. It equals q at the cutoff and falls
// roughly as 1 / r² far above it. The cutoff must be non-zero.
double LowPassGain(double f, double cutoff, double q) {
  const double r = f / cutoff;
  const double a = 1 - r * r;
  return 1.0 / std::sqrt(a * a + (r / q) * (r / q));
}

Voice Kick() {
  Voice v;
  const double length = 0.42;
  const size_t n = size_t(length * kRate);
  v.wave.resize(n);
  Noise noise(0x4b1c);
  Svf click(3000, 0.7, kRate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // The pitch starts at 777 Hz and falls toward 47 Hz. Because the frequency changes, the phase
    // is accumulated rather than computed as f * t.
    const double f = 47 + 130 * std::exp(-t / 0.028) + 600 * std::exp(-t / 0.002);
    phase += 2 * kPi * f / kRate;
    const double body = std::sin(phase) * std::min(1.0, t / 0.0006) * std::exp(-t / 0.24);
    const double tick = click.Run(noise.Next()).low * std::exp(-t / 0.003) * 0.6;
    // Soft clipping with tanh is divided by tanh(1.8), so an input of 1 still gives 1.
    v.wave[i] = std::tanh(1.8 * (body + tick)) / std::tanh(1.8);
  }
  FadeTail(v.wave, kRate, 0.04);
  return v;
}

Voice Snare() {
  Voice v;
  const double length = 0.32;
  const size_t n = size_t(length * kRate);
  v.wave.resize(n);
  Noise noise(0x5a4e);
  Svf hp(1400, 0.7, kRate);
  Svf lp(9000, 0.7, kRate);
  double p1 = 0, p2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // The body pitch glides from 220 Hz to 180 Hz, while p2 holds a steady 330 Hz overtone.
    p1 += 2 * kPi * (180 + 40 * std::exp(-t / 0.01)) / kRate;
    p2 += 2 * kPi * 330 / kRate;
    const double attack = std::min(1.0, t / 0.0005);
    const double tone = 0.55 * std::sin(p1) * std::exp(-t / 0.045) + 0.25 * std::sin(p2) * std::exp(-t / 0.025);
    // The noise is band-limited between 1400 Hz and 9000 Hz. The two decays combine a sharp crack
    // with a longer buzz.
    const double rattle = lp.Run(hp.Run(noise.Next()).high).low * (0.3 * std::exp(-t / 0.11) + 0.6 * std::exp(-t / 0.03));
    v.wave[i] = attack * (tone + 1.1 * rattle);
  }
  FadeTail(v.wave, kRate, 0.03);
  return v;
}

Voice ClosedHat() { return Hat(0.022, 0.09, 0x6a7c); }
Voice OpenHat() { return Hat(0.16, 0.42, 0x0e9a); }

Voice Bass() {
  // A period of exactly 800 samples (55.125 Hz, near A-1): the sweep settles
  // after 14 periods and the last period loops.
  Voice v;
  // The pitch is 44100 / 800 = 55.125 Hz, and the wave is 800 * 15 = 12000 samples long. The
  // cutoff is constant from sample 11200 onward, and harmonic h makes exactly h cycles per 800
  // samples, so the final period repeats seamlessly.
  const int period = 800;
  v.pitch = kRate / period;
  const int sweepPeriods = 14;
  const size_t length = size_t(period) * (sweepPeriods + 1);
  auto amp = [](int h) {
    const double saw = 1.0 / h;
    // Odd harmonics follow a saw at full strength, even harmonics at 0.6 of it, and the
    // fundamental gets an extra 0.7.
    return (h % 2 ? saw : 0.6 * saw) + (h == 1 ? 0.7 : 0.0);
  };
  v.wave = SweptAdditive(v.pitch, length, kRate, 90, amp, 2400, 380, 0.06, double(period * sweepPeriods) / kRate, 1.5);
  v.loopStart = size_t(period) * sweepPeriods;
  v.loopLength = period;
  return v;
}

Voice Pad(bool minor) {
  // Two seconds at 22050 Hz; every oscillator makes a whole number of cycles
  // in that time (frequencies on a 0.5 Hz grid), so the loop is seamless.
  Voice v;
  v.rate = 22050;
  const uint64_t length = 44100;
  // cyclesPerHz is 2, so rounding f * 2 to whole cycles moves each oscillator onto the 0.5 Hz
  // grid. For example, 277.18 Hz becomes 554 cycles, or 277 Hz.
  const double cyclesPerHz = double(length) / v.rate;
  v.pitch = 220;
  struct Tone {
    int semitones;
    double level;
  };
  const Tone tones[] = {{-12, 0.55}, {0, 1.0}, {minor ? 3 : 4, 0.8}, {7, 0.8}, {12, 0.45}};
  v.wave.assign(length, 0.0);
  Noise noise(minor ? 0x9a11 : 0x9a12);
  for (const Tone& tone : tones) {
    const double f = v.pitch * std::pow(2.0, tone.semitones / 12.0);
    // Harmonics stop below 7000 Hz, which stays under the 11025 Hz Nyquist limit of the 22050 Hz
    // rate.
    const int count = int(7000 / f);
    const auto table = Wavetable(2048, count, [&](int h) { return LowPassGain(h * f, 1700, 0.7) / h; });
    const int64_t centre = std::llround(f * cyclesPerHz);
    // Three copies sit at centre ± 1 cycle, that is ± 0.5 Hz. Each has a random starting phase,
    // and the side copies play at 0.8 level.
    for (int d = -1; d <= 1; ++d) {
      const uint64_t cycles = uint64_t(centre + d);
      const uint64_t offset = noise.Bits() % length;
      const double level = tone.level * (d == 0 ? 1.0 : 0.8);
      for (uint64_t i = 0; i < length; ++i) {
        // The phase is exact integer arithmetic modulo the length, so it never drifts and lands
        // back on offset at the loop point.
        v.wave[i] += level * ReadTable(table, (cycles * i + offset) % length, length);
      }
    }
  }
  v.loopStart = 0;
  v.loopLength = length;
  return v;
}

Voice Pluck() {
  Voice v;
  v.pitch = 440;
  const size_t length = size_t(0.5 * kRate);
  auto amp = [](int h) { return (h % 2 ? 1.0 : 0.3) / h; };
  v.wave = SweptAdditive(v.pitch, length, kRate, 20, amp, 5200, 900, 0.05, 0.35, 1.3);
  for (size_t i = 0; i < length; ++i) {
    const double t = double(i) / kRate;
    v.wave[i] *= std::min(1.0, t / 0.002) * std::exp(-t / 0.16);
  }
  FadeTail(v.wave, kRate, 0.03);
  return v;
}

Voice Lead() {
  // One second at 44100 Hz with saws at 438, 440 and 442 Hz.
  Voice v;
  v.pitch = 440;
  const uint64_t length = 44100;
  // The harmonics are limited to 15, which is 6600 Hz at 440 Hz. Detuning by ± 2 Hz still gives
  // whole cycles per second, so the one-second loop stays seamless.
  const auto table = Wavetable(4096, 15, [&](int h) {
    const double saw = 1.0 / h;
    return (h % 2 ? saw : 0.75 * saw) * LowPassGain(h * 440.0, 3400, 0.9);
  });
  v.wave.assign(length, 0.0);
  Noise noise(0x1ead);
  for (uint64_t cycles : {438u, 440u, 442u}) {
    const uint64_t offset = noise.Bits() % length;
    const double level = cycles == 440 ? 1.0 : 0.7;
    for (uint64_t i = 0; i < length; ++i) v.wave[i] += level * ReadTable(table, (cycles * i + offset) % length, length);
  }
  v.loopStart = 0;
  v.loopLength = length;
  return v;
}

std::vector<int16_t> ToPcm(const std::vector<double>& wave, double peak) {
  double largest = 0;
  for (double x : wave) largest = std::max(largest, std::fabs(x));
  // The largest magnitude maps to peak * 32767, and a silent wave stays all zeros. The clamp is
  // symmetric, so -32768 is never produced.
  const double scale = largest > 0 ? peak * 32767.0 / largest : 0.0;
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    const double s = std::clamp(std::nearbyint(wave[i] * scale), -32767.0, 32767.0);
    pcm[i] = int16_t(s);
  }
  return pcm;
}

xm::Sample ToSample(const Voice& voice, const char* name, double peak, uint8_t panning) {
  xm::Sample s;
  s.name = name;
  s.data = ToPcm(voice.wave, peak);
  // A loop is written only when the voice has one. The tuning is derived from the voice's own rate
  // and pitch.
  if (voice.loopLength > 0) {
    s.loop = xm::Loop::kForward;
    s.loopStart = uint32_t(voice.loopStart);
    s.loopLength = uint32_t(voice.loopLength);
  }
  const xm::Tuning tuning = xm::TuneSample(voice.rate, voice.pitch);
  s.relativeNote = tuning.relativeNote;
  s.finetune = tuning.finetune;
  s.panning = panning;
  return s;
}

}  // namespace material::synth
