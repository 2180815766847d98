// The show's inherited state: the one reset, capture and restore.
#include "app/show_state.h"

#include <algorithm>

#include "effects/evolution.h"

// Puts every piece listed in the header back to its start value, one owner at a time; the screen
// and depth buffers are left alone.
void ResetShowState() {
  RandomReset();
  ForgetPalette();
  demoend = 0;
  skiptry = 0;
  Counter.store(0);
  ClipWindowWholeScreen();
  MorphWindowWholeScreen();
  ResetMorphTables();
  show::_3DInit();
  Eff3_ResetCells();
}

// A buffer is copied only when its pointer is set. Otherwise screen or depth stays empty, and
// Restore later leaves the live buffer as it finds it. Depth holds kScreenBytes int32 entries, one
// per pixel.
ShowState Capture() {
  ShowState s;
  s.random = CurrentRandomState();
  s.palette = PaletteInForce();
  s.demoend = demoend;
  s.skiptry = skiptry;
  s.counter = Counter.load();
  if (puskuri) s.screen.assign(puskuri, puskuri + kScreenBytes);
  if (zbuffer) s.depth.assign(zbuffer, zbuffer + kScreenBytes);
  s.clip = CurrentClipWindow();
  s.morph_window = CurrentMorphWindow();
  s.morph_tables = CurrentMorphTables();
  s.camera = CurrentCamera();
  // Exactly 10 cell positions are kept per axis, matching the fixed arrays in ShowState.
  std::copy_n(eff3_x, 10, s.cells_x.begin());
  std::copy_n(eff3_y, 10, s.cells_y.begin());
  return s;
}

// The palette goes through WritePalette so the platform receives it again, not just the stored
// copy.
void Restore(const ShowState& s) {
  SetRandomState(s.random);
  WritePalette(s.palette.data());
  demoend = s.demoend;
  skiptry = s.skiptry;
  Counter.store(s.counter);
  // The size check skips states taken before the buffers existed, whose vectors are empty.
  if (puskuri && s.screen.size() == static_cast<size_t>(kScreenBytes)) std::copy(s.screen.begin(), s.screen.end(), puskuri);
  if (zbuffer && s.depth.size() == static_cast<size_t>(kScreenBytes)) std::copy(s.depth.begin(), s.depth.end(), zbuffer);
  SetClipWindow(s.clip);
  SetMorphWindow(s.morph_window);
  SetMorphTables(s.morph_tables);
  SetCamera(s.camera);
  std::copy(s.cells_x.begin(), s.cells_x.end(), eff3_x);
  std::copy(s.cells_y.begin(), s.cells_y.end(), eff3_y);
}
