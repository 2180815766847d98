// seitseman: the show, in a window or headless.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

#include "app/options.h"
#include "app/parts.h"
#include "app/show.h"
#include "app/study.h"
#include "driver/driver.h"
#include "output/output.h"
#include "platform/headless.h"
#ifdef SEITSEMAN_HAVE_DESKTOP
#include "platform/desktop.h"
#endif

namespace {

// The folder of the running program.
std::filesystem::path ProgramDir(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) exe = std::filesystem::absolute(argv0 ? argv0 : "", ec);
  return exe.parent_path();
}

// Where the data is looked for without --data: the current folder, the data
// folder the build made next to the program's build tree (build/src/app/ ->
// build/data), the installed data folder (bin/ -> share/seitseman, or where
// the build was configured to install it).
std::vector<std::filesystem::path> DataCandidates(const char* argv0) {
  const std::filesystem::path dir = ProgramDir(argv0);
  std::vector<std::filesystem::path> candidates{"."};
  auto add = [&candidates](const std::filesystem::path& p) {
    if (std::find(candidates.begin(), candidates.end(), p) == candidates.end()) candidates.push_back(p);
  };
  if (dir.filename() == "app" && dir.parent_path().filename() == "src") {
    add((dir / "../../data").lexically_normal());
  }
  if (!dir.empty()) add((dir / "../share/seitseman").lexically_normal());
#ifdef SEITSEMAN_INSTALLED_DATA_DIR
  add(std::filesystem::path(SEITSEMAN_INSTALLED_DATA_DIR).lexically_normal());
#endif
  return candidates;
}

}  // namespace

int main(int argc, char** argv) {
  ShowOptions options;
  if (const auto status = ParseOptions(argc, argv, options)) return *status;

  // Paths of the command line are taken before the data folder is set.
  SelectDataDir(options.data, DataCandidates(argc > 0 ? argv[0] : nullptr));
  const std::filesystem::path module = FindDataFile("ltanssi.xm").value_or(DataDir() / "ltanssi.xm");

  std::unique_ptr<Platform> platform;
  try {
    if (options.headless) {
      OutputOptions o;
      o.capture_dir = options.capture;
      o.from = options.from;
      o.to = options.to;
      o.timedemo = options.timedemo;
      o.record.file = options.record;
      o.record.width = options.record_width;
      o.record.height = options.record_height;
      o.record.aspect = !options.no_aspect;
      o.record.lossless = options.lossless;
      o.record.quality = options.quality;
      o.expected_ticks = ShowTicks(options.part);
      for (const Part& p : kParts) o.part_names.push_back(p.name);
      if (!o.record.file.empty()) {
        const std::string problem = CheckRecordFormat(o.record);
        if (!problem.empty()) {
          std::fprintf(stderr, "seitseman: %s\n", problem.c_str());
          return 2;
        }
      }
      if (!o.capture_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.capture_dir, ec);
        if (ec) {
          std::fprintf(stderr, "seitseman: cannot make the capture folder %s: %s\n", o.capture_dir.c_str(),
                       ec.message().c_str());
          return 1;
        }
      }
      HeadlessOptions h;
      h.keys = options.keys;
      h.module = options.mute ? std::filesystem::path() : module;
      platform = std::make_unique<HeadlessPlatform>(std::move(h), std::make_unique<ShowOutput>(std::move(o)));
    } else {
#ifdef SEITSEMAN_HAVE_DESKTOP
      DesktopOptions d;
      d.fullscreen = options.fullscreen;
      d.scale = options.scale;
      d.aspect = !options.no_aspect;
      d.mute = options.mute;
      d.module = module;
      if (options.study) d.study_ticks = TimelineTicks();
      platform = std::make_unique<DesktopPlatform>(d);
#else
      std::fprintf(stderr, "seitseman: built without a desktop; use --headless\n");
      return 1;
#endif
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seitseman: %s\n", e.what());
    return 1;
  }

  // Study mode puts its player between the show and the window.
  std::unique_ptr<StudyPlatform> study;
  if (options.study) {
    study = std::make_unique<StudyPlatform>(*platform, TakeShowState,
                                            StudyOptions{std::max(1, options.at), options.at > 0, true});
  }
  SetPlatform(study ? static_cast<Platform*>(study.get()) : platform.get());
  int status = 1;
  try {
    status = study ? study->Run() : RunShow(options.part);
  } catch (const std::exception& e) {
    // Not one of the show's own errors: the platform failed under it (an
    // output that cannot be written, for one).
    std::fprintf(stderr, "seitseman: %s\n", e.what());
  }
  try {
    platform->Finish(status == 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seitseman: %s\n", e.what());
    status = 1;
  }
  SetPlatform(nullptr);
  return status;
}
