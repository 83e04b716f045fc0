// Shared set-up of the intro, options and credits tests: the widget tests'
// (a resource folder of their own, an engine that records what it is asked,
// captured messages) with a stopped clock and unpaced frames.
#pragma once

#include <cstdint>

#include "platform/system.h"
#include "widget_fixture.h"

namespace screenstest {

class ScreensTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    plat::SetClockHook([this] { return now_; });
    plat::SetFramePacing(false);
  }
  void TearDown() override {
    plat::SetFramePacing(true);
    plat::SetClockHook(nullptr);
    WidgetTest::TearDown();
  }

  std::uint32_t now_ = 5000;
};

}  // namespace screenstest
