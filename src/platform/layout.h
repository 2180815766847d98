// Where the 320 x 200 screen goes in a window or a video frame: the shown
// proportion (4:3 or square pixels), the fitting window scale, the letterboxed
// rectangle and the whole-number pre-scale. Plain arithmetic, no SDL.
#pragma once

#include "platform/platform.h"

struct ViewSize {
  int w = 0;
  int h = 0;
  friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

struct ViewRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The proportion the screen is shown in at scale 1: 320 x 240 (the show's
// 4:3 picture) or 320 x 200 (square pixels).
ViewSize ShownSize(bool aspect);

// The largest whole multiple of the shown size that fits in avail_w x
// avail_h; at least 1.
int FittingScale(int avail_w, int avail_h, bool aspect);

// The largest rectangle of the shown proportion inside an out_w x out_h
// output, centred (the rest is black bars).
ViewRect LetterboxRect(int out_w, int out_h, bool aspect);

// The whole-number pre-scale of the 320 x 200 screen (sharp, nearest
// neighbour) before the smooth final scale to a w x h rectangle: the largest
// factors per axis that do not exceed the rectangle, at least 1, and within
// the largest texture the renderer takes (0: no limit).
ViewSize PrescaleFactors(int w, int h, int max_texture_w = 0, int max_texture_h = 0);
