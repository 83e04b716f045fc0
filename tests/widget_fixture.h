// Shared set-up of the widget tests: a fresh resource folder for fixture
// pictures, an engine that records what it is asked, captured messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/globals.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "support/screen.h"

namespace widgettest {

class RecordingEngine : public TSoundEngine {
 public:
  void PlaySfx(const std::string& name) override { sfx.push_back(name); }
  void Update(float sfxVol, float musVol) override {
    TSoundEngine::Update(sfxVol, musVol);
    updates.emplace_back(sfxVol, musVol);
  }
  std::vector<std::string> sfx;
  std::vector<std::pair<float, float>> updates;
};

class WidgetTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    oldBundle_ = bundleDir;
    bundleDir = testsupport::MakeTempDir();
    oldEngine_ = soundEngine;
    soundEngine = &engine_;
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
  }
  void TearDown() override {
    plat::SetMessageHook(nullptr);
    soundEngine = oldEngine_;
    bundleDir = oldBundle_;
    testsupport::ScreenTest::TearDown();
  }

  // A picture under the resource folder, pixel by pixel.
  void Png(const std::string& rel, int w, int h,
           const std::function<testsupport::Rgba(int x, int y)>& pixel) {
    std::filesystem::create_directories(std::filesystem::path(bundleDir + rel).parent_path());
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const testsupport::Rgba c = pixel(x, y);
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                 static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.a)});
      }
    }
    testsupport::WritePng(bundleDir + rel, w, h, rgba, true);
  }
  // An opaque picture of one colour under the test's resource folder.
  void SolidPng(const std::string& rel, int w, int h, testsupport::Rgba c) {
    testsupport::WriteSolidPng(bundleDir + rel, w, h, c);
  }
  // Input goes through the event queue; a read drains it.
  static void MoveTo(int x, int y) {
    testsupport::PushMouseMove(x, y);
    plat::PollEvents();
  }
  static void Press() {
    testsupport::PushMouseButton(plat::kMouseLeft, true);
    plat::PollEvents();
  }
  static void Release() {
    testsupport::PushMouseButton(plat::kMouseLeft, false);
    plat::PollEvents();
  }

  RecordingEngine engine_;
  std::vector<std::string> messages_;

 private:
  std::string oldBundle_;
  TSoundEngine* oldEngine_ = nullptr;
};

}  // namespace widgettest
