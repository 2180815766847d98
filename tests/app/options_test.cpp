// The command line: decimal numbers, the checks and what a wrong one gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Parses a command line; the status is -1 when the show would run.
int Parse(std::vector<std::string> args, ShowOptions& o) {
  // Puts a program name in the argv[0] slot, ahead of the options.
  args.insert(args.begin(), "seitseman");
  std::vector<char*> argv;
  // Each pointer stays valid because args is not resized after this loop.
  for (auto& a : args) argv.push_back(a.data());
  const auto status = ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
  // An empty optional means the show would run, reported here as -1.
  return status ? *status : -1;
}

TEST(Options, NumbersAreDecimal) {
  struct Case {
    const char* text;
    int lo, hi;
    std::optional<int> want;
  };
  // Leading zeros read as decimal ("010" gives 10) and a leading "+" is accepted. Hex, exponents,
  // spaces and trailing letters are rejected. Both bounds are inclusive: "16" passes with hi 16
  // and "17" fails. INT_MAX itself parses and one past it fails.
  const Case cases[] = {
      {"7", 1, 7, 7},      {"010", 1, 16, 10}, {"+3", 1, 7, 3},   {"16", 1, 16, 16},
      {"0x7", 1, 7, {}},   {"0", 1, 7, {}},    {"17", 1, 16, {}}, {"-1", 1, 7, {}},
      {"7a", 1, 7, {}},    {"", 1, 7, {}},     {" 7", 1, 7, {}},  {"1e3", 1, 2000, {}},
      {"2147483647", 1, INT_MAX, INT_MAX},     {"2147483648", 1, INT_MAX, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text, c.lo, c.hi), c.want) << "'" << c.text << "'";
}

TEST(Options, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 marks a rejected line and 0 the help request. --from needs --capture, must not be 0,
  // and --to may equal --from but not be less.
  const Case cases[] = {
      {{}, -1},
      {{"--scale", "010", "--part", "07"}, -1},
      {{"--capture", "out", "--from", "5", "--to", "5"}, -1},
      {{"--part", "0x7"}, 2},
      {{"--part"}, 2},
      {{"--part", "--mute"}, 2},
      {{"--scale", "17"}, 2},
      {{"--capture", ""}, 2},
      {{"--data", ""}, 2},
      {{"--data", "/no/such/folder"}, 2},
      {{"--from", "3"}, 2},                                    // without --capture
      {{"--capture", "out", "--from", "0"}, 2},
      {{"--capture", "out", "--from", "9", "--to", "8"}, 2},
      {{"--keys", "x:esc"}, 2},
      {{"--keys", ""}, 2},
      {{"--bogus"}, 2},
      {{"stray"}, 2},
      {{"--help"}, 0},
  };
  for (const Case& c : cases) {
    ShowOptions o;
    std::string line;
    // Quotes each argument so that an empty one is visible in a failure message.
    for (const auto& a : c.args) line += "'" + a + "' ";
    EXPECT_EQ(Parse(c.args, o), c.status) << line;
  }
}

TEST(Options, ValuesReachTheShow) {
  ShowOptions o;
  ASSERT_EQ(Parse({"--scale", "010", "--part", "7", "--capture", "cap", "--from", "012", "--to", "400", "--keys",
                   "030:esc", "--part", "6"},
                  o),
            -1);
  EXPECT_EQ(o.scale, 10);
  EXPECT_EQ(o.part, 6);  // the last of a repeated option
  EXPECT_EQ(o.from, 12);
  EXPECT_EQ(o.to, 400);
  EXPECT_EQ(o.capture, "cap");
  // Giving --capture makes the run headless.
  EXPECT_TRUE(o.headless);
  ASSERT_EQ(o.keys.size(), 1u);
  // "030:esc" reads its tick as decimal 30 and maps esc to code 27.
  EXPECT_EQ(o.keys[0].tick, 30);
  EXPECT_EQ(o.keys[0].code, 27);
  EXPECT_TRUE(o.data.empty());  // looked for
}

}  // namespace
