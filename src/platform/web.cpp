// The web platform: the screen, keys, music and clock through the page's
// JavaScript layer (the ShowPage object of web/page.js).
#include "platform/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/web_keys.h"

// clang-format off
EM_JS(void, page_graphics, (int on), { ShowPage.graphics(on != 0); });
EM_JS(void, page_blit, (const void* rgba), { ShowPage.blit(HEAPU8.subarray(rgba, rgba + 256000)); });
EM_JS(void, page_text, (const char* text, int length), { ShowPage.text(UTF8ToString(text, length)); });
EM_JS(void, page_music_start, (const void* data, int length), {
  ShowPage.startMusic(HEAPU8.slice(data, data + length).buffer);
});
EM_JS(void, page_music_stop, (), { ShowPage.stopMusic(); });
EM_JS(void, page_clock_start, (int rate), { ShowPage.startClock(rate); });
EM_JS(int, page_clock_ticks, (), { return ShowPage.clockTicks(); });
EM_JS(int, page_ms_to_next_tick, (), { return ShowPage.msToNextTick(); });
EM_JS(void, page_part, (int part), { ShowPage.partStarted(part); });
EM_JS(void, page_frame, (double ms), { ShowPage.frameDrawn(ms); });
EM_JS(void, page_halted, (int tick), { ShowPage.halted(tick); });
EM_JS(void, page_ended, (), { ShowPage.ended(); });
EM_JS(void, page_parts, (const char* json), { ShowPage.parts(JSON.parse(UTF8ToString(json))); });
EM_JS(void, page_study_overlay, (int tick, const char* text), { ShowPage.studyAt(tick, UTF8ToString(text)); });
EM_JS(void, page_study_module, (const void* data, int length), {
  ShowPage.studyModule(HEAPU8.slice(data, data + length).buffer);
});
EM_JS(void, page_study_music, (int tick, int sounding), { ShowPage.studyMusic(tick, sounding != 0); });
// clang-format on

namespace {
// The platform of the running show, which the page's key events reach.
WebPlatform* g_running = nullptr;

// Ticks of the virtual clock between two yields to the browser, so the page
// stays responsive while a deterministic run hurries to its stop tick.
constexpr int kTicksPerYield = 60;

// Text as a JSON string.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}
}  // namespace

WebPlatform::WebPlatform(WebOptions options) : options_(std::move(options)), rgba_(kScreenBytes) {
  g_running = this;
  if (options_.headless) return;
  std::string json = "{\"ticks\":" + std::to_string(options_.timeline_ticks) + ",\"commands\":{";
  // The numbers of the commands the page's controls give (web_study).
  using C = StudyCommand;
  const std::pair<const char*, C> commands[] = {{"playPause", C::kPlayPause}, {"forward", C::kForward},
                                                {"back", C::kBack},           {"seek", C::kSeek},
                                                {"slower", C::kSlower},       {"faster", C::kFaster},
                                                {"quit", C::kQuit}};
  for (const auto& [name, command] : commands) {
    if (json.back() != '{') json += ',';
    json += "\"" + std::string(name) + "\":" + std::to_string(static_cast<int>(command));
  }
  json += "},\"parts\":[";
  for (const WebOptions::Part& p : options_.parts) {
    if (json.back() == '}') json += ',';
    json += "{\"name\":" + JsonString(p.name) + ",\"first\":" + std::to_string(p.first_tick) +
            ",\"ticks\":" + std::to_string(p.ticks) + "}";
  }
  page_parts((json + "]}").c_str());
}

WebPlatform::~WebPlatform() {
  if (g_running == this) g_running = nullptr;
}

// Where the page writes a key-down's KeyboardEvent.key (UTF-8, ending in a
// zero) before it calls web_key_down with it: a string argument made by the
// runtime's ccall would come back as a promise while the show sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE char* web_key_name() {
  static char name[64];
  return name;
}

// The page's keyboard: every key-down of the page comes here, and the answer
// says what the page does with it: 0 leave it to the browser, 1 keep it from
// the browser, 2 keep it and toggle full screen. Presses are buffered while
// the show runs; auto-repeat never counts.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(const char* key, int key_code, int modifiers, int repeat) {
  if (g_running && g_running->options_.study) {
    // The player's keys; of the others only full screen is the page's.
    const StudyAction a = DecideWebStudyKey(key, modifiers, repeat != 0);
    if (a.command != StudyCommand::kNone) {
      g_running->actions_.push_back(a);
      return 1;
    }
    const KeyAction other = DecideWebKeyDown(key, key_code, modifiers, repeat != 0).decision.action;
    return other == KeyAction::kToggleFullscreen ? 2 : 0;
  }
  const WebKeyDown d = DecideWebKeyDown(key, key_code, modifiers, repeat != 0);
  if (d.decision.action == KeyAction::kBuffer && !repeat && g_running) g_running->keys_.Push(d.decision.code);
  if (d.decision.action == KeyAction::kToggleFullscreen) return 2;
  return d.taken ? 1 : 0;
}

// A tap on the picture during the show is a key press; in study mode it
// plays or pauses.
extern "C" EMSCRIPTEN_KEEPALIVE void web_tap() {
  if (!g_running) return;
  if (g_running->options_.study) {
    g_running->actions_.push_back({StudyCommand::kPlayPause, 0});
  } else {
    g_running->keys_.Push(kKeySpace);
  }
}

// The page's study controls: a StudyCommand (as its number) and its value.
extern "C" EMSCRIPTEN_KEEPALIVE void web_study(int command, int value) {
  if (!g_running || command <= 0 || command > static_cast<int>(StudyCommand::kQuit)) return;
  g_running->actions_.push_back({static_cast<StudyCommand>(command), value});
}

extern "C" EMSCRIPTEN_KEEPALIVE int web_keys_waiting() { return g_running && !g_running->keys_.Empty() ? 1 : 0; }

void WebPlatform::GraphicsMode() {
  graphics_ = true;
  std::memset(screen_, 0, sizeof screen_);  // a new mode starts with a clear screen
  page_graphics(1);
  Show();
}

void WebPlatform::TextMode() {
  graphics_ = false;
  page_graphics(0);
}

void WebPlatform::Present(const uint8_t* screen) {
  // The time this frame took to draw: since the wait loop handed back
  // control, or since the last present when the show runs late.
  const double now = emscripten_get_now();
  page_frame(now - wake_ms_);
  wake_ms_ = now;
  std::memcpy(screen_, screen, kScreenBytes);
  // A deterministic run shows only its stop tick.
  if (!options_.headless) Show();
}

void WebPlatform::SetPalette(const uint8_t* palette) {
  std::memcpy(palette_, palette, kPaletteBytes);
  WidenPalette(palette, colours_, kRgbaBytes);
  // The frame on screen takes the new colours at once.
  if (!options_.headless) Show();
}

void WebPlatform::Show() {
  if (!graphics_) return;
  for (int i = 0; i < kScreenBytes; ++i) rgba_[i] = colours_[screen_[i]];
  page_blit(rgba_.data());
}

bool WebPlatform::KeyWaiting() { return !keys_.Empty(); }

int WebPlatform::ReadKey() {
  while (keys_.Empty()) Idle();
  return keys_.Pop();
}

void WebPlatform::ConsoleText(std::string_view text) {
  page_text(text.data(), static_cast<int>(text.size()));
}

std::vector<char> WebPlatform::ReadModule() const {
  if (options_.headless || options_.mute || options_.module.empty()) return {};
  std::ifstream in(options_.module, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "%s: cannot read; the show runs silent\n", options_.module.filename().c_str());
    return {};
  }
  if (bytes.empty()) {
    std::fprintf(stderr, "%s: no such file or empty; the show runs silent\n",
                 options_.module.filename().c_str());
  }
  return bytes;
}

void WebPlatform::StartMusic() {
  const std::vector<char> bytes = ReadModule();
  if (!bytes.empty()) page_music_start(bytes.data(), static_cast<int>(bytes.size()));
}

void WebPlatform::StopMusic() {
  if (!options_.headless) page_music_stop();
}

void WebPlatform::StartClock(TickCallback tick, int ticksPerSecond) {
  clock_.Start(tick);
  if (!options_.headless) page_clock_start(ticksPerSecond);
  wake_ms_ = emscripten_get_now();
}

void WebPlatform::Idle() {
  if (!clock_.Running()) {
    emscripten_sleep(1);
    return;
  }
  if (options_.headless) {
    clock_.Step();
    if (clock_.Ticks() == options_.stop_tick) Halt();
    if (clock_.Ticks() % kTicksPerYield == 0) emscripten_sleep(0);
  } else {
    const int due = page_clock_ticks();
    if (due > clock_.Ticks()) {
      while (clock_.Ticks() < due) clock_.Step();
    } else {
      // Nothing is due yet: the browser has the time until the next tick.
      emscripten_sleep(std::clamp(page_ms_to_next_tick(), 0, 1000 / kTicksPerSecond));
    }
  }
  wake_ms_ = emscripten_get_now();
}

void WebPlatform::Halt() {
  // The screen as it stands at this tick: the last presented frame through
  // the palette in force.
  const bool graphics = graphics_;
  graphics_ = true;
  Show();
  graphics_ = graphics;
  page_halted(clock_.Ticks());
  for (;;) emscripten_sleep(1 << 30);
}

void WebPlatform::PartStarted(int part) {
  page_part(part);
  wake_ms_ = emscripten_get_now();
}

void WebPlatform::Finish(bool /*ok*/) { page_ended(); }

bool WebPlatform::StudyInput(StudyAction& action) {
  if (actions_.empty()) return false;
  action = actions_.front();
  actions_.pop_front();
  return true;
}

// The page shows the overlay's line in its controls; the picture stays the
// show's alone.
void WebPlatform::ShowOverlay(const StudyOverlay& overlay) { page_study_overlay(overlay.tick, overlay.text.c_str()); }

void WebPlatform::StudyMusic(int tick, bool sounding) {
  if (!study_music_given_) {
    study_music_given_ = true;
    const std::vector<char> bytes = ReadModule();
    if (!bytes.empty()) page_study_module(bytes.data(), static_cast<int>(bytes.size()));
  }
  page_study_music(tick, sounding ? 1 : 0);
}

void WebPlatform::WaitMs(int ms) { emscripten_sleep(std::max(0, ms)); }
