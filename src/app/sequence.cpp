// The sequence of the show: start-up, the seven parts, shutdown.
#include <cstring>
#include <memory>

#include "app/show.h"
#include "driver/driver.h"
#include "effects/effect_7.h"

namespace {

// The two shared buffers are freed on every way out, fatal errors included.
struct SharedBuffers {
  ~SharedBuffers() {
    delete[] puskuri;
    puskuri = nullptr;
    delete[] zbuffer;
    zbuffer = nullptr;
  }
};

void Started(int part) { CurrentPlatform().PartStarted(part); }

// The portrait chain: ever shorter calls; a key ends every remaining call at
// once and is read at the end.
template <class Portraits>
void PortraitSequence(Portraits& e5) {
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
  SharedBuffers buffers;
  AlkuLoad();
  GraphicsMode();

  // The first four parts load together before any of them is shown; a part
  // whose effect is not built yet is absent from the sequence.
  // (Effect_4, Effect_2, Effect_3 and Effect_5 are constructed here, in that order.)

  // Effect_1, Effect_6 and Effect_7 are loaded one at a time.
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
  demoend = 0;
  try {
    Run(first_part);
  } catch (const FatalError& e) {
    if (e.text_mode_first) TextMode();
    ConsoleText(e.what());
    return 1;
  }
  return 0;
}
