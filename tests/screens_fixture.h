// Shared set-up of the intro, options and credits tests: a resource folder
// of their own, a stopped clock, unpaced frames, an engine that records
// what it is asked, and key taps as a real keyboard sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/globals.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "support/screen.h"

namespace screenstest {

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

// Key down, the character it types (Space, letters and digits send a text
// event; Return, Esc and Backspace type from the key itself), key up.
inline void PushTypedKey(int vk) {
  testsupport::PushKey(vk, true);
  if (vk == plat::kKeySpace || (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    const char c =
        vk >= 'A' && vk <= 'Z' ? static_cast<char>(vk - 'A' + 'a') : static_cast<char>(vk);
    testsupport::PushText(std::string(1, c));
  }
  testsupport::PushKey(vk, false);
}

class ScreensTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    savedBundle_ = bundleDir;
    savedEngine_ = soundEngine;
    bundleDir = testsupport::MakeTempDir();
    soundEngine = &engine_;
    plat::SetClockHook([this] { return now_; });
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    plat::SetFramePacing(false);
  }
  void TearDown() override {
    plat::SetFramePacing(true);
    plat::SetMessageHook(nullptr);
    plat::SetClockHook(nullptr);
    soundEngine = savedEngine_;
    bundleDir = savedBundle_;
    ScreenTest::TearDown();
  }

  // An opaque picture of one colour under the test's resource folder.
  void SolidPng(const std::string& rel, int w, int h, testsupport::Rgba c) {
    testsupport::WriteSolidPng(bundleDir + rel, w, h, c);
  }
  static void MoveTo(int x, int y) {
    testsupport::PushMouseMove(x, y);
    plat::PollEvents();
  }

  std::uint32_t now_ = 5000;
  RecordingEngine engine_;
  std::vector<std::string> messages_;

 private:
  std::string savedBundle_;
  TSoundEngine* savedEngine_ = nullptr;
};

}  // namespace screenstest
