// Where a headless run's pictures and sound go: the headless platform hands
// every tick's screen, palette and music to an output sink (the writers of
// src/output/), and tells it when parts start and frames are presented.
#pragma once

#include <cstdint>
#include <string>

class OutputSink {
 public:
  // What the platform does after a tick has been handed over.
  enum class AfterTick {
    kGoOn,
    kInterrupted,  // the run is over (a stop signal, or the end of its tick range) and the output
                   // ended: the show ends as after Esc
  };

  virtual ~OutputSink() = default;

  // True while the sink takes the music: the platform then renders each
  // tick's samples (otherwise it renders none and passes nullptr).
  virtual bool WantsSamples() const = 0;
  // The music cannot be played (one line naming the file and the problem);
  // the output goes on silent.
  virtual void MusicMissing(const std::string& problem) = 0;
  // Part n (1..7) is about to show its first frame.
  virtual void PartStarted(int part) = 0;
  // The show presented a frame.
  virtual void Presented() = 0;
  // The clock reached `tick`: the screen as it stands (the last presented
  // frame and the palette in force) and, when wanted, the tick's
  // kSamplesPerTick stereo sample frames. Throws when output cannot be
  // written.
  virtual AfterTick Tick(int tick, const uint8_t* screen, const uint8_t* palette, const int16_t* samples) = 0;
  // The run is over (ok: without a fatal error): outputs are completed or
  // said to be cut short, reports printed. Throws when output cannot be
  // written.
  virtual void Finish(bool ok) = 0;
};
