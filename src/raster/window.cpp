// The rasterizer's clip window and the size of its destination.
#include "raster/raster.h"

namespace {
// Starts as a default ClipWindow: the whole 320 x 200 screen with rows 320 bytes apart.
ClipWindow g_clip;
}  // namespace

// These references alias g_clip's fields, so every setter's change shows through them immediately.
const int& LEFTX = g_clip.left;
const int& RIGHTX = g_clip.right;
const int& UPY = g_clip.up;
const int& DOWNY = g_clip.down;
const int& LEVX = g_clip.levx;
const int& RasterRows = g_clip.rows;

const ClipWindow& CurrentClipWindow() { return g_clip; }
void SetClipWindow(const ClipWindow& window) { g_clip = window; }
void SetClipBounds(int left, int right, int up, int down) {
  g_clip.left = left;
  g_clip.right = right;
  g_clip.up = up;
  g_clip.down = down;
}
// Resets all six values, the row width and row count included.
void ClipWindowWholeScreen() { g_clip = ClipWindow{}; }
