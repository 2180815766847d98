// seitseman-meshedit: the window of the morph mesh editor. Everything it
// shows and does is the editor library's; this layer only carries SDL's
// events to it and its picture to the screen.
#include <SDL.h>

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "editor.h"
#include "decimal.h"
#include "picture_files.h"
#include "platform/platform.h"

namespace {

// Each Ctrl+C only bumps this counter; the main loop notices every change and calls close(). The
// first press with unsaved changes makes the editor ask, and a second press closes, because
// RequestClose asks only once.
std::atomic<int> g_interrupts{0};
void OnInterrupt(int) { g_interrupts.fetch_add(1); }

struct Region {
  int x = 0, y = 0, w = 0, h = 0;
};

// The trailing %c catches anything after the fourth number: "8,8,64,48" converts 4 fields and
// passes, while "8,8,64,48px" converts 5 and fails. Widths or heights of 0 or less also fail.
bool ParseRegion(const std::string& text, Region& r) {
  char tail = 0;
  return std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &r.x, &r.y, &r.w, &r.h, &tail) == 4 && r.w > 0 && r.h > 0;
}

// Reads a picture and cuts the region from it. Returns the problem, or "".
std::string LoadPicture(const std::string& file, const Region* region, meshedit::Picture& out) {
  // A file that cannot be read returns its problem prefixed with the file's name.
  pzx::PzxFile pzx;
  if (std::string p = pzx::ReadPzxFile(file, pzx); !p.empty()) return file + ": " + p;
  // Grabbed from an empty bitmap, which reads as 0 everywhere: this only
  // sizes it; the pixels are copied in after.
  const Bitmap none;
  Bitmap whole;
  // The corners are inclusive, so 0,0 to w-1,h-1 sizes the bitmap to exactly pzx.w x pzx.h.
  whole.OtaNaytolta(0, 0, pzx.w - 1, pzx.h - 1, &none);
  std::copy(pzx.pixels.begin(), pzx.pixels.end(), whole.buf);
  Region r{0, 0, pzx.w, pzx.h};
  if (region) {
    r = *region;
    // The sums are done in 64 bits, so a huge X plus W cannot wrap around to a small number and
    // pass the check.
    if (r.x < 0 || r.y < 0 || int64_t{r.x} + r.w > pzx.w || int64_t{r.y} + r.h > pzx.h) {
      return file + ": the region " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) +
             "," + std::to_string(r.h) + " does not lie inside its " + std::to_string(pzx.w) + " x " +
             std::to_string(pzx.h) + " pixels";
    }
  }
  // The region's corners are inclusive: --region 10,20,64,48 grabs 10,20 to 73,67, which is 64 x
  // 48 pixels.
  out.bitmap = std::make_unique<Bitmap>(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, &whole);
  // The 8-bit components are turned into the 6-bit palette by dropping two bits: 255 becomes 63,
  // and 130 becomes 32.
  for (size_t i = 0; i < 768; ++i) out.palette[i] = pzx.palette8[i] >> 2;
  return {};
}

// Returns the first unused name from meshedit-0001.png upward. Only when all 9999 are taken does
// it fall back to one fixed name.
std::string ScreenshotName() {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "meshedit-%04d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) return name;
  }
  return "meshedit.png";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Edits the morph mesh that carries the first picture into the second.\n"
               "Click inside a triangle to add a point, on a line to cut it; drag a point to move it in\n"
               "that picture; Delete removes the point under the pointer; Ctrl+Z and Ctrl+Y undo and\n"
               "redo; Ctrl+S saves; Space plays the morph; F12 saves a screenshot; Esc closes.",
               "seitseman-meshedit"};
  std::string pic1, pic2, mesh;
  std::vector<std::string> regions;
  // A zoom of 0 means --zoom was not given, and the zoom is then chosen once the screen size is
  // known. A --zoom 0 given on the command line is refused below.
  int zoom = 0;
  app.add_option("PIC1.pzx", pic1, "the first picture")->required();
  app.add_option("PIC2.pzx", pic2, "the second picture")->required();
  app.add_option("MESH.DAT", mesh, "the mesh file (made from the default mesh when missing)")->required();
  app.add_option("--region", regions,
                 "X,Y,W,H: edit this rectangle of the pictures; given twice, the first is cut from PIC1 "
                 "and the second from PIC2")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("X,Y,W,H");
  app.add_option("--zoom", zoom, "pixels per picture pixel, 1 to 8 (default: the largest that fits the screen)")
      ->transform(pzx::Decimal())
      ->type_name("N");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as a ParseError with exit code 0, and app.exit prints the help. Other
    // parse errors end with status 2.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    std::cerr << "seitseman-meshedit: " << e.what() << "\n";
    return 2;
  }
  auto fail = [](const std::string& problem) {
    std::cerr << "seitseman-meshedit: " << problem << "\n";
    return 1;
  };
  // Command-line mistakes: one sentence naming the option, status 2.
  auto usage = [](const std::string& problem) {
    std::cerr << "seitseman-meshedit: " << problem << "\n";
    return 2;
  };
  if (regions.size() > 2) return usage("--region is given at most twice");
  Region reg[2];
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!ParseRegion(regions[i], reg[i])) {
      return usage("--region " + regions[i] + " is not X,Y,W,H (whole numbers, W and H at least 1)");
    }
  }
  if (app.count("--zoom") && (zoom < 1 || zoom > 8)) return usage("--zoom " + std::to_string(zoom) + " is not from 1 to 8");
  // A single --region cuts the same rectangle from both pictures.
  if (regions.size() == 1) reg[1] = reg[0];
  meshedit::Picture first, second;
  if (auto p = LoadPicture(pic1, regions.empty() ? nullptr : &reg[0], first); !p.empty()) return fail(p);
  if (auto p = LoadPicture(pic2, regions.empty() ? nullptr : &reg[1], second); !p.empty()) return fail(p);
  // The sizes are compared after any cutting, so two regions of different sizes are refused here.
  if (first.bitmap->w != second.bitmap->w || first.bitmap->h != second.bitmap->h) {
    return fail("the pictures differ in size (" + std::to_string(first.bitmap->w) + " x " +
                std::to_string(first.bitmap->h) + " and " + std::to_string(second.bitmap->w) + " x " +
                std::to_string(second.bitmap->h) + "); --region cuts pieces of one size");
  }
  const int pw = first.bitmap->w, ph = first.bitmap->h;

  // SDL installs no SIGINT handler of its own, which leaves Ctrl+C to OnInterrupt below. Losing
  // focus does not minimise the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    return fail(std::string("no display for the window (") + SDL_GetError() + ")");
  }
  // The offscreen and dummy drivers are accepted only when the user chose them through
  // SDL_VIDEODRIVER. Otherwise they mean no real display answered, and the window would never be
  // seen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    return fail("no display for the window (neither X11 nor Wayland answered)");
  }
  if (zoom == 0) {
    // The 1280 x 720 default is kept only if both display queries fail. 32 rows are taken off the
    // usable height before the fitting zoom is chosen.
    SDL_Rect usable{0, 0, 1280, 720};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    zoom = meshedit::Layout::FittingZoom(pw, ph, usable.w, usable.h - 32);
  }

  std::string problem;
  // The editor is built after SDL_Init. A refused mesh file therefore has to shut SDL down before
  // the program exits.
  meshedit::Editor editor(std::move(first), std::move(second), mesh, zoom, problem);
  if (!problem.empty()) {
    SDL_Quit();
    return fail(problem);
  }
  const meshedit::Layout& l = editor.layout();
  const std::string title = std::filesystem::path(mesh).filename().string() + " - Seitsemän mesh editor";
  // The window, the texture and the frame buffer all have exactly the layout's size. RenderCopy
  // then maps one to one, and mouse coordinates are already editor coordinates.
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, l.width(),
                                        l.height(), SDL_WINDOW_SHOWN);
  // An accelerated renderer is tried first, then the software one. Any failure up to the texture
  // tears down what was made, in reverse order.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, l.width(), l.height())
                                  : nullptr;
  if (!texture) {
    const std::string why = SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return fail("cannot open the window (" + why + ")");
  }
  // The previous SIGINT handler is put back after the loop ends.
  auto previous = std::signal(SIGINT, OnInterrupt);
  std::vector<uint32_t> frame(size_t(l.width()) * l.height());

  bool running = true, redraw = true;
  // The clock ticks every 33 ms, about 30 Hz.
  Uint32 next_tick = SDL_GetTicks() + 33;
  int interrupts_seen = 0;
  auto close = [&] {
    if (editor.RequestClose() == meshedit::CloseAnswer::kClose) running = false;
    redraw = true;
  };
  while (running) {
    const Uint32 now = SDL_GetTicks();
    // The unsigned difference is cast to int, so a tick that is already due gives a negative
    // value. The wait then becomes 0, and the call only polls.
    const int wait = int(next_tick - now) > 0 ? int(next_tick - now) : 0;
    SDL_Event e;
    // After the first event, the loop drains every queued event before drawing once. It stops
    // draining as soon as close() has ended the run.
    if (SDL_WaitEventTimeout(&e, wait)) {
      do {
        switch (e.type) {
          case SDL_QUIT:
            close();
            break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
            redraw = true;
            break;
          // '?' comes from text input rather than from the key code, because which key types '?'
          // depends on the keyboard layout.
          case SDL_TEXTINPUT:
            // '?' as the keyboard layout types it.
            if (std::strcmp(e.text.text, "?") == 0) editor.ToggleHelp();
            redraw = true;
            break;
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) editor.PointerDown(e.button.x, e.button.y);
            redraw = true;
            break;
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) editor.PointerUp(e.button.x, e.button.y);
            redraw = true;
            break;
          case SDL_MOUSEMOTION:
            editor.PointerMove(e.motion.x, e.motion.y);
            redraw = true;
            break;
          case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            if (ctrl && k == SDLK_z) {
              // Ctrl+Shift+Z is redo, like Ctrl+Y. Undo, redo and Delete act on key repeat too.
              shift ? editor.Redo() : editor.Undo();
            } else if (ctrl && k == SDLK_y) {
              editor.Redo();
            } else if (ctrl && k == SDLK_s) {
              editor.Save();
            } else if (k == SDLK_DELETE || k == SDLK_BACKSPACE) {
              editor.DeleteUnderPointer();
            } else if (k == SDLK_SPACE && !e.key.repeat) {
              editor.TogglePlay();
            } else if (k == SDLK_F1 && !e.key.repeat) {
              editor.ToggleHelp();
            } else if (k == SDLK_ESCAPE && !e.key.repeat) {
              // Esc first closes the help panel when it is shown, and only then asks to close the
              // editor.
              editor.HelpShown() ? editor.ToggleHelp() : close();
            } else if (k == SDLK_F12 && !e.key.repeat) {
              // The screenshot is the last drawn frame, repacked from ARGB words to RGB bytes with
              // alpha dropped. For example, 0xFF336699 becomes 0x33, 0x66, 0x99.
              std::vector<uint8_t> rgb(frame.size() * 3);
              for (size_t i = 0; i < frame.size(); ++i) {
                rgb[3 * i] = uint8_t(frame[i] >> 16), rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
                rgb[3 * i + 2] = uint8_t(frame[i]);
              }
              const std::string name = ScreenshotName();
              if (const std::string p = WritePng(name, rgb.data(), l.width(), l.height()); !p.empty()) {
                std::cerr << "seitseman-meshedit: " << p << "\n";
              }
            }
            redraw = true;
            break;
          }
          default:
            break;
        }
      } while (running && SDL_PollEvent(&e));
    }
    // The comparison sees every change to the counter since the last pass, even if several
    // interrupts arrived together.
    if (g_interrupts.load() != interrupts_seen) {
      interrupts_seen = g_interrupts.load();
      close();
    }
    // A late loop advances next_tick by one tick per pass, so short delays are made up one tick at
    // a time. If the loop is still more than 200 ms behind, the clock is restarted from now. For
    // example, when the loop wakes 500 ms late, it is still 467 ms behind after one step, so
    // next_tick is reset instead.
    if (int(SDL_GetTicks() - next_tick) >= 0) {
      next_tick += 33;
      if (int(SDL_GetTicks() - next_tick) > 200) next_tick = SDL_GetTicks() + 33;  // after a stall
      if (editor.Playing()) {
        editor.Tick();
        redraw = true;
      }
    }
    // Drawing is skipped once running is false, so closing does not render one last frame.
    if (redraw && running) {
      editor.Draw(frame.data(), l.width() * 4);
      SDL_UpdateTexture(texture, nullptr, frame.data(), l.width() * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      redraw = false;
    }
  }
  std::signal(SIGINT, previous);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
