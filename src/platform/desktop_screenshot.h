// F12 screenshots: the screen as it stands, through its palette, as
// seitseman-NNNN.png in the current folder.
#pragma once

#include <cstdint>

// Saves the 320 x 200 screen under the first free name after number `last`
// and says so (or why not) in one line on stderr; returns the number used, or
// `last` when nothing was saved.
int SaveScreenshot(const uint8_t* screen, const uint8_t* palette, int last);
