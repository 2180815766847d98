// Screenshots of the desktop window.
#include "platform/desktop_screenshot.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop_console.h"
#include "platform/platform.h"

// The caller feeds back the returned number, so the search starts after the last save.
int SaveScreenshot(const uint8_t* screen, const uint8_t* palette, int last) {
  namespace fs = std::filesystem;
  for (int n = last + 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "seitseman-%04d.png", n);
    std::error_code ec;
    // A name that exists, or cannot be checked, is skipped.
    if (fs::exists(name, ec) || ec) continue;
    std::vector<uint8_t> rgb(3 * kScreenBytes);
    ScreenToRgb(screen, palette, rgb.data());
    const std::string error = WritePng(name, rgb.data(), kScreenWidth, kScreenHeight);
    if (!error.empty()) {
      DesktopNote("no screenshot: " + error);
      // On failure `last` is returned, so the next F12 tries this number again.
      return last;
    }
    DesktopNote(std::string("screenshot saved as ") + name);
    return n;
  }
  DesktopNote("no screenshot: seitseman-0001.png ... seitseman-9999.png all exist");
  return last;
}
