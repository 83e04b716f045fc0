// A test whose millisecond clock stands still until the test moves now_.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/system.h"

namespace testsupport {

class FakeClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetClockHook([this] { return now_; });
  }
  void TearDown() override { plat::SetClockHook(nullptr); }
  std::uint32_t now_ = 1000;
};

}  // namespace testsupport
