// A command-line validator for the tools: whole numbers are decimal, so a
// leading zero is not octal and 0x is no hexadecimal prefix (CLI11 reads
// integers in base 0 on its own).
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>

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
      "DECIMAL");
}

}  // namespace pzx
