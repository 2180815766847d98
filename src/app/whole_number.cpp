// Whole decimal numbers read from text, for the command line and the moments.
#include "app/whole_number.h"

#include <charconv>

std::optional<int> ParseWholeNumber(std::string_view text, int lo, int hi) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last || *first < '0' || *first > '9') return std::nullopt;
  const auto [end, err] = std::from_chars(first, last, value, 10);
  if (err != std::errc() || end != last || value < lo || value > hi) return std::nullopt;
  return value;
}
