// Notes on stderr and the show's console texts with plain line ends.
#include "platform/desktop_console.h"

#include <cstdio>

void DesktopNote(const std::string& line) {
  std::fprintf(stderr, "seitseman: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string PlainLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && ((i > 0 && text[i - 1] == '\n') || (i + 1 < text.size() && text[i + 1] == '\n'))) continue;
    out.push_back(c);
  }
  return out;
}
