// Fuzz target of the command line: arguments separated by zero bytes go
// through the show's own parser, which either ends at once with 0 or 2 or
// leaves options inside their ranges.
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"seitseman"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(arg);
  if (args.size() > 64) return -1;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  ShowOptions o;
  const auto status = ParseOptions(static_cast<int>(args.size()), argv.data(), o);
  if (status) {
    FUZZ_CHECK(*status == 0 || *status == 2);
    return 0;
  }
  FUZZ_CHECK(o.part >= 1 && o.part <= 7);
  FUZZ_CHECK(o.scale >= 0 && o.scale <= 16);
  FUZZ_CHECK(o.from >= 1 && o.from <= o.to);
  for (const ScriptedKey& k : o.keys) {
    FUZZ_CHECK(k.tick >= 0);
    FUZZ_CHECK(k.code == 27 || k.code == 32 || k.code == 13 || (k.code >= 33 && k.code < 127));
  }
  if (!o.capture.empty() || o.timedemo || !o.keys.empty()) FUZZ_CHECK(o.headless);
  // The scripted keys read back the way they were written (an empty list is
  // no list: it is refused as a command line).
  if (o.keys.empty()) return 0;
  std::string list;
  for (const ScriptedKey& k : o.keys) {
    if (!list.empty()) list += ',';
    list += std::to_string(k.tick) + ':';
    list += k.code == 27 ? "esc" : k.code == 32 ? "space" : k.code == 13 ? "enter" : std::string(1, char(k.code));
  }
  std::vector<ScriptedKey> again;
  FUZZ_CHECK(ParseKeys(list, again).empty());
  FUZZ_CHECK(again.size() == o.keys.size());
  for (size_t i = 0; i < again.size(); ++i) FUZZ_CHECK(again[i].tick == o.keys[i].tick && again[i].code == o.keys[i].code);
  return 0;
}
