// A command-line validator for the tools: whole numbers are decimal, so a
// leading zero is not octal and 0x is no hexadecimal prefix (CLI11 reads
// integers in base 0 on its own).
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace pzx {

inline CLI::Validator Decimal() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        const size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
        if (s.size() == sign || s.find_first_not_of("0123456789", sign) != std::string::npos)
          return "not a decimal whole number: " + s;
        const size_t digits = std::min(s.find_first_not_of('0', sign), s.size() - 1);
        s = s.substr(0, sign) + s.substr(digits);
        return {};
      },
      "");
}

// The palette entries a command may use: an empty string, or one sentence
// naming the option at fault.
inline std::string EntryRangeProblem(int first, int last) {
  if (first < 0 || first > 255) return "--first " + std::to_string(first) + " is not a palette entry (0 to 255)";
  if (last < 0 || last > 255) return "--last " + std::to_string(last) + " is not a palette entry (0 to 255)";
  if (first > last) return "--first " + std::to_string(first) + " comes after --last " + std::to_string(last);
  return {};
}

}  // namespace pzx
