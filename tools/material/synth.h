// Sample synthesis for the soundtrack: drums from shaped noise and swept
// sines, tonal voices by additive synthesis (band-limited, filtered spectra,
// exactly periodic so that loops are seamless), and the conversion to 16-bit
// PCM. Deterministic: a fixed linear congruential generator supplies noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xm_writer.h"

namespace material {

namespace synth {

// A deterministic white-noise source, uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed) {}
  double Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return double(s_ >> 8) / double(1u << 23) - 1.0;
  }
  uint32_t Bits() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }

 private:
  uint32_t s_;
};

// A state-variable filter (trapezoidal integration: stable at any cutoff
// below half the rate) giving low-, band- and high-pass outputs.
class Svf {
 public:
  Svf(double cutoff, double q, double rate) { Set(cutoff, q, rate); }
  void Set(double cutoff, double q, double rate);
  struct Out {
    double low, band, high;
  };
  Out Run(double x);

 private:
  double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

// Magnitude of a two-pole resonant low-pass at frequency f.
double LowPassGain(double f, double cutoff, double q);

// A synthesized voice: the waveform at `rate` Hz, the pitch it sounds at
// (for drums: the pitch of the note that plays them at their own rate) and
// its loop (length 0: played once).
struct Voice {
  std::vector<double> wave;
  double rate = 44100;
  double pitch = 261.6255653;  // C-4
  size_t loopStart = 0;
  size_t loopLength = 0;
};

Voice Kick();
Voice Snare();
Voice ClosedHat();
Voice OpenHat();
// A plucked bass: a filter sweep over a few cycles, then one looped cycle.
Voice Bass();
// A sustained chord of detuned saws (root, third, fifth and octaves) on A-3.
Voice Pad(bool minor);
// A short bright pluck for arpeggios, on A-4.
Voice Pluck();
// Three detuned saws through a gentle low-pass, looped, on A-4.
Voice Lead();

// The voice as signed 16-bit samples scaled so that its largest magnitude is
// `peak` of full scale.
std::vector<int16_t> ToPcm(const std::vector<double>& wave, double peak);

// The voice as a module sample: PCM, loop and tuning.
xm::Sample ToSample(const Voice& voice, const char* name, double peak, uint8_t panning);

}  // namespace synth

// The soundtrack as a module (music.cpp): the instruments made by the
// synthesizer and the score.
xm::Module ComposeMusic();

}  // namespace material
