// seitseman in a web page: the show on the web platform. The page passes its
// choices as arguments: --headless, --part N, --tick T (the stop tick of a
// headless run) and --mute. The material is packaged under /data.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "app/parts.h"
#include "app/show.h"
#include "driver/driver.h"
#include "platform/web.h"

namespace {

bool ParseNumber(const char* text, int low, int high, int& value) {
  const std::string_view s(text);
  int v = 0;
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (err != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  WebOptions options;
  int part = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--mute") {
      options.mute = true;
    } else if (arg == "--part" && has_value && ParseNumber(argv[i + 1], 1, kPartCount, part)) {
      ++i;
    } else if (arg == "--tick" && has_value && ParseNumber(argv[i + 1], 1, 1 << 30, options.stop_tick)) {
      ++i;
    } else {
      const bool takes_value = arg == "--part" || arg == "--tick";
      std::fprintf(stderr, "seitseman: '%s%s%s' is not understood (--headless, --part 1..%d, --tick T, --mute)\n",
                   argv[i], takes_value && has_value ? " " : "", takes_value && has_value ? argv[i + 1] : "",
                   kPartCount);
      return 2;
    }
  }

  SetDataDir("/data");
  options.module = FindDataFile("ltanssi.xm").value_or(std::filesystem::path());
  if (options.module.empty() && !options.headless && !options.mute)
    std::fprintf(stderr, "ltanssi.xm: no such file; the show runs silent\n");

  WebPlatform platform(options);
  SetPlatform(&platform);
  int status = 1;
  try {
    status = RunShow(part);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seitseman: %s\n", e.what());
  }
  platform.Finish(status == 0);
  SetPlatform(nullptr);
  return status;
}
