// The sequence of the show: start-up, the seven parts, shutdown. Which class
// plays which part, and how long each runs, is in the table of app/parts.h.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/parts.h"
#include "app/show.h"
#include "app/show_state.h"
#include "driver/driver.h"
#include "effects/water.h"
#include "effects/evolution.h"
#include "effects/yard.h"
#include "effects/portraits.h"
#include "effects/gears.h"
#include "effects/creatures.h"
#include "effects/tunnel.h"

namespace {

// The shared buffers are freed on every way out, fatal errors included.
struct BuffersFreedOnExit {
  ~BuffersFreedOnExit() { FreeBuffers(); }
};

void Started(int part) { CurrentPlatform().PartStarted(part); }

// The portrait chain: ever shorter calls; a key ends every remaining call at
// once and is read at the end.
void PortraitSequence(Effect_5& e5) {
  e5.Show(300);
  e5.Show(200);
  e5.Show(100);
  for (int k = 0; k < 8; ++k) {
    e5.Show(40 - 2 * k);
    e5.Show(30 - 2 * k);
    e5.Show(20 - 2 * k);
    e5.Show(20 - 2 * k);
    e5.Show(20 - 2 * k);
  }
  std::memset(puskuri, 0, kScreenBytes);
  Present();
  if (KeyWaiting()) Nappi();
}

void Run(int first) {
  BuffersFreedOnExit buffers;
  AlkuLoad();
  GraphicsMode();

  // The first four parts load together before any of them is shown.
  std::unique_ptr<Effect_4> e4;
  if (first <= 1) e4 = std::make_unique<Effect_4>();
  std::unique_ptr<Effect_2> e2;
  if (first <= 2) e2 = std::make_unique<Effect_2>();
  std::unique_ptr<Effect_3> e3;
  if (first <= 3) e3 = std::make_unique<Effect_3>();
  std::unique_ptr<Effect_5> e5;
  if (first <= 4) e5 = std::make_unique<Effect_5>();

  if (e4) {
    Started(1);
    e4->Show(1000);
  }
  if (!demoend && e2) {
    Started(2);
    e2->Show(0);
  }
  if (!demoend && e3) {
    Started(3);
    e3->Show(500);
  }
  if (!demoend && e5) {
    Started(4);
    PortraitSequence(*e5);
  }
  e5.reset();
  e4.reset();
  e2.reset();
  e3.reset();

  // The last parts are loaded one at a time.
  if (!demoend && first <= 5) {
    auto e1 = std::make_unique<Effect_1>();
    if (e1->error != 0) {
      // Without its ring of frame buffers the part cannot run; the show goes on.
      const std::string_view name = PartNumbered(5).name;
      std::fprintf(stderr, "%.*s: not enough memory for the ring of frame buffers; the part is skipped\n",
                   static_cast<int>(name.size()), name.data());
    } else {
      Started(5);
      e1->Show(1000);
    }
  }
  if (!demoend && first <= 6) {
    auto e6 = std::make_unique<Effect_6>();
    Started(6);
    e6->Show(1000);
  }
  if (!demoend && first <= 7) {
    auto e7 = std::make_unique<Effect_7>();
    Started(7);
    e7->Show(400);
  }

  TextMode();
  EnaaEiSoitellaEdesMidaksella();
  FreeMemory();
}

}  // namespace

int RunShow(int first_part) {
  ResetShowState();
  try {
    Run(first_part);
  } catch (const FatalError& e) {
    if (e.text_mode_first) TextMode();
    ConsoleText(e.what());
    if (e.missing_file) std::fprintf(stderr, "%s\n", MissingDataHint().c_str());
    return 1;
  }
  return 0;
}
