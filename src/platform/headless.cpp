// The headless platform: virtual clock, scripted keys, and the hand-over of
// every tick to the output.
#include "platform/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options, std::unique_ptr<OutputSink> output)
    : options_(std::move(options)), output_(std::move(output)) {
  keys_ = options_.keys;
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.tick < b.tick; });
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::GraphicsMode() { graphics_ = true; }
void HeadlessPlatform::TextMode() { graphics_ = false; }

void HeadlessPlatform::Present(const uint8_t* screen) {
  std::memcpy(screen_, screen, kScreenBytes);
  ++presents_;
  if (output_) output_->Presented();
}

void HeadlessPlatform::SetPalette(const uint8_t* palette) { std::memcpy(palette_, palette, kPaletteBytes); }

bool HeadlessPlatform::KeyWaiting() {
  return next_key_ < keys_.size() && keys_[next_key_].tick <= clock_.Ticks();
}

int HeadlessPlatform::ReadKey() {
  if (next_key_ >= keys_.size()) return 0;  // nothing more will ever be pressed
  while (clock_.Running() && keys_[next_key_].tick > clock_.Ticks()) Idle();
  return keys_[next_key_++].code;
}

void HeadlessPlatform::ConsoleText(std::string_view text) {
  console_.append(text);
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void HeadlessPlatform::StartMusic() {
  // Music is only rendered for an output that takes it; otherwise the run is
  // silent.
  if (!output_ || !output_->WantsSamples()) return;
  music_ = std::make_unique<MusicPlayer>();
  if (!options_.module.empty()) {
    const std::string problem = music_->Load(options_.module);
    if (!problem.empty()) output_->MusicMissing(problem);
  }
  music_on_ = true;
}

void HeadlessPlatform::StopMusic() { music_on_ = false; }

void HeadlessPlatform::StartClock(TickCallback tick, int /*ticksPerSecond*/) { clock_.Start(tick); }

void HeadlessPlatform::Idle() {
  if (!clock_.Running()) return;
  clock_.Step();
  if (!output_) return;
  // The music runs from the start of the show, as long as the output takes it.
  int16_t samples[2 * kSamplesPerTick];
  const bool wanted = output_->WantsSamples();
  if (wanted) {
    if (music_on_ && music_) {
      music_->Render(samples, kSamplesPerTick);
    } else {
      std::memset(samples, 0, sizeof samples);
    }
  }
  const int tick = clock_.Ticks();
  if (output_->Tick(tick, screen_, palette_, wanted ? samples : nullptr) == OutputSink::AfterTick::kInterrupted) {
    // The show ends as after Esc.
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_), ScriptedKey{tick, kKeyEsc});
  }
}

void HeadlessPlatform::PartStarted(int part) {
  if (output_) output_->PartStarted(part);
}

void HeadlessPlatform::Finish(bool ok) {
  if (output_) output_->Finish(ok);
}
