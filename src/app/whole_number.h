// Whole decimal numbers read from text, for the command line and the moments.
#pragma once

#include <optional>
#include <string_view>

// Reads a whole decimal number from lo to hi ("010" is 10; "0x7", "7a" and
// "" are none).
std::optional<int> ParseWholeNumber(std::string_view text, int lo, int hi);
