// Screen-test helpers (stubs for now).
#include "support/screen.h"

namespace testsupport {

void ScreenTest::SetUp() {}
void ScreenTest::TearDown() {}
Rgba ReadPixel(int, int) { return {}; }
::testing::AssertionResult PixelNear(int, int, Rgba, int) {
  return ::testing::AssertionFailure() << "not implemented";
}
void PushMouseMove(int, int) {}
void PushMouseButton(int, bool) {}
void PushClick(int, int, int) {}
void PushKey(int, bool) {}
void PushKeyTap(int) {}
void PushText(const std::string&) {}
void PushQuit() {}
std::string MakeTempDir() { return "/tmp"; }
void WritePng(const std::string&, int, int, const std::vector<std::uint8_t>&, bool) {}

}  // namespace testsupport
