// One frame of the tunnel on the generated material.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "driver/driver.h"
#include "effects/effect_7.h"
#include "platform/headless.h"

static void BM_TunnelFrame(benchmark::State& state) {
  HeadlessPlatform platform{HeadlessOptions{}};
  platform.SetEcho(false);
  SetPlatform(&platform);
  SetDataDir(SEITSEMAN_DATA_DIR);
  std::vector<uint8_t> screen(64000);
  puskuri = screen.data();
  std::unique_ptr<Effect_7> tunnel;
  try {
    tunnel = std::make_unique<Effect_7>();
  } catch (const FatalError& e) {
    state.SkipWithError(e.what());
    return;
  }
  int frame = 1;
  for (auto _ : state) {
    tunnel->DrawFrame(frame);
    benchmark::DoNotOptimize(screen.data());
    frame = frame % 400 + 1;
  }
  tunnel.reset();
  puskuri = nullptr;
  SetPlatform(nullptr);
}
BENCHMARK(BM_TunnelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
