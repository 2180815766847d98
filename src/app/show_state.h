// The state a part inherits from the parts before it: one reset that puts
// all of it where the show starts, and a value that holds it for later.
//
// Every piece has its owner in the lowest library that needs it; this only
// gathers them. What it holds:
//   driver    the random generator; the palette in force; demoend (Escs
//             read), skiptry (late frame steps left out), Counter (ticks);
//             the contents of the screen buffer puskuri and the depth
//             buffer zbuffer, when they exist
//   raster    the clip window LEFTX .. DOWNY with LEVX and RasterRows
//   morph     the morph window MLEFTX .. MLEVX; the mixing tables
//   engine3d  the camera (cx, cy, cz, camx, camy, camz and its matrix)
//   effects   the evolution cells' positions eff3_x, eff3_y
// Globals that are not part of it, and why:
//   f3dsin, g_lights       filled with the same values whenever they are
//                          filled; the reset fills f3dsin
//   the 3D engine's lit-colour tables   shared between live objects, made
//                          again from their palette when missing
//   BytesReserved, LargestReserved      count the bitmaps alive, which the
//                          parts' own objects own
//   the platform, the data folder       chosen by main(), not by the show
//   Effect_1::ring_fail_at              a test's failure switch
//   the music's position                the platform's
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/driver.h"
#include "engine3d/engine3d.h"
#include "morph/morph.h"
#include "raster/raster.h"

struct ShowState {
  RandomState random;
  PaletteValues palette{};
  int demoend = 0;
  int skiptry = 0;
  int counter = 0;
  std::vector<uint8_t> screen;  // empty when there is no screen buffer
  std::vector<int32_t> depth;   // empty when there is no depth buffer
  ClipWindow clip;
  MorphWindow morph_window;
  MorphTablesState morph_tables;
  CameraState camera;
  std::array<int, 10> cells_x{};
  std::array<int, 10> cells_y{};
  bool operator==(const ShowState&) const = default;
};

// Everything above as it stands when the show starts: the generator at the
// start of its sequence, no palette, no key read, whole-screen windows, no
// mixing tables, the camera at rest over a filled sine table, the cells in
// their places. The buffers are left to the start-up that makes them.
void ResetShowState();

ShowState Capture();
// Puts back what Capture() took; the palette is given to the platform again.
// Buffer contents are put back only into buffers of the same size.
void Restore(const ShowState& state);
