// What the part tests share: a scratch data folder the test writes the part's
// files into, a quiet headless platform, a screen buffer of the test's own as
// `puskuri`, and a platform that records palettes and chosen frames. Every
// test starts from the show's state as the show starts, and the driver's
// globals are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/show_state.h"
#include "driver/driver.h"
#include "image/bitmap.h"
#include "platform/headless.h"

// Keeps every palette written and the frames asked for, by their
// presentation number (the first frame presented is 1).
class Recorder : public HeadlessPlatform {
 public:
  explicit Recorder(std::set<int> keep = {}, HeadlessOptions o = {})
      : HeadlessPlatform(std::move(o)), keep_(std::move(keep)) {
    SetEcho(false);
  }

  void Present(const uint8_t* screen) override {
    HeadlessPlatform::Present(screen);
    if (every_ || keep_.count(Presents())) frames[Presents()].assign(screen, screen + kScreenBytes);
  }
  void SetPalette(const uint8_t* palette) override {
    HeadlessPlatform::SetPalette(palette);
    palettes.emplace_back(palette, palette + kPaletteBytes);
  }

  std::map<int, std::vector<uint8_t>> frames;
  std::vector<std::vector<uint8_t>> palettes;

 protected:
  bool every_ = false;

 private:
  std::set<int> keep_;
};

// A recorder that keeps every frame.
class FullRecorder : public Recorder {
 public:
  explicit FullRecorder(HeadlessOptions o = {}) : Recorder({}, std::move(o)) { every_ = true; }
};

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetShowState(); }
  void TearDown() override {
    puskuri = nullptr;
    SetPlatform(nullptr);
    SetDataDir(".");
    ResetShowState();
  }

  // Empties the folder `name` under the scratch path and reads the part's
  // files from it.
  void NewDataDir(const std::string& name) {
    dir_ = std::filesystem::path(SEITSEMAN_TEST_TMP) / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetDataDir(dir_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A picture of w x h pixels with its 8-bit palette.
  void WritePzx(const std::string& name, const std::vector<uint8_t>& pixels, int w, int h,
                const uint8_t* palette8) const {
    Write(name, EncodePzx(pixels.data(), w, h, palette8));
  }

  // Installs `p` and starts its 30 Hz clock afresh.
  static void Install(HeadlessPlatform& p) {
    SetPlatform(&p);
    InitTimer(30);
  }
  // A headless platform of the test's own that keeps its console text to
  // itself, installed.
  HeadlessPlatform& Quiet(HeadlessOptions o = {}) {
    platform_ = std::make_unique<HeadlessPlatform>(std::move(o));
    platform_->SetEcho(false);
    Install(*platform_);
    return *platform_;
  }
  // The test's own screen, every byte `fill`, becomes `puskuri`.
  void UseScreen(uint8_t fill = 0) {
    screen_.assign(kScreenBytes, fill);
    puskuri = screen_.data();
  }

  // Moves `file` out of the data folder while `body` runs.
  template <class Body>
  void WithoutFile(const std::string& file, Body&& body) {
    const std::filesystem::path kept = dir_ / "kept";
    std::filesystem::rename(dir_ / file, kept);
    body();
    std::filesystem::rename(kept, dir_ / file);
  }
  // Making an E ends in a fatal error whose text holds `message`.
  template <class E>
  static void ExpectFatalMentioning(const std::string& message) {
    try {
      E e;
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& err) {
      EXPECT_NE(std::string(err.what()).find(message), std::string::npos) << err.what();
    }
  }

  std::filesystem::path dir_;
  std::vector<uint8_t> screen_;
  std::unique_ptr<HeadlessPlatform> platform_;
};
