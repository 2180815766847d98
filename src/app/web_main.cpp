// seitseman in a web page: the show on the web platform. The page passes its
// choices as arguments: --headless, --part N, --tick T (the stop tick of a
// headless run), --mute, and --study with --at MOMENT (the study player,
// opening paused at a moment "T" or "P:T"). The material is packaged under
// /data.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "app/parts.h"
#include "app/show.h"
#include "app/study.h"
#include "app/timeline.h"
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
  int at = 0;  // study mode opens paused at this timeline tick (0: plays from the start)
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
    } else if (arg == "--study") {
      options.study = true;
    } else if (arg == "--at" && has_value) {
      const ParsedMoment moment = ParseMoment(argv[++i]);
      if (!moment.tick) {
        std::fprintf(stderr, "seitseman: %s\n", moment.error.c_str());
        return 2;
      }
      at = moment.tick;
    } else {
      const bool takes_value = arg == "--part" || arg == "--tick" || arg == "--at";
      std::fprintf(stderr,
                   "seitseman: '%s%s%s' is not understood (--headless, --part 1..%d, --tick T, --mute, --study, "
                   "--at MOMENT)\n",
                   argv[i], takes_value && has_value ? " " : "", takes_value && has_value ? argv[i + 1] : "",
                   kPartCount);
      return 2;
    }
  }

  SetDataDir("/data");
  options.module = FindDataFile("ltanssi.xm").value_or(std::filesystem::path());
  if (options.module.empty() && !options.headless && !options.mute)
    std::fprintf(stderr, "ltanssi.xm: no such file; the show runs silent\n");

  options.timeline_ticks = TimelineTicks();
  for (const Part& p : kParts) {
    options.parts.push_back({std::string(p.name), PartStartTick(p.number) + 1, p.ticks});
  }
  if (at > 0) options.study = true;

  WebPlatform platform(options);
  // Study mode puts its player between the show and the page.
  std::unique_ptr<StudyPlatform> study;
  if (options.study) {
    study = std::make_unique<StudyPlatform>(platform, TakeShowState, StudyOptions{std::max(1, at), at > 0, false});
  }
  SetPlatform(study ? static_cast<Platform*>(study.get()) : &platform);
  int status = 1;
  try {
    status = study ? study->Run() : RunShow(part);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seitseman: %s\n", e.what());
  }
  platform.Finish(status == 0);
  SetPlatform(nullptr);
  return status;
}
