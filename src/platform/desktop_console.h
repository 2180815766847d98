// Console output of the desktop platform: one-line notes on stderr and the
// show's texts with the line ends of this system.
#pragma once

#include <string>
#include <string_view>

// "seitseman: <line>" on stderr.
void DesktopNote(const std::string& line);

// The show's texts end their lines in "\n\r", as a DOS console wanted; here a
// line ends in a plain "\n".
std::string PlainLineEnds(std::string_view text);
