/*
 * Tests how the shell picks and opens its display. FullScreenDepth takes a list of modes and
 * returns 16 when an 800x600 16-bit mode exists, otherwise 8 when an 800x600 8-bit mode exists,
 * otherwise 0. RunGraphics and switchToWindowed work through the globals graph, whatScreenMode and
 * gEdition, and TearDown resets those globals for the next test. The death test runs start-up with
 * no reachable display and expects the program to exit with code 1 and give the reason.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "common/display_mode.h"
#include "common/edition.h"
#include "platform/gfx.h"
#include "platform/system.h"

namespace {

using Modes = std::vector<plat::DisplayMode>;

// The cases show that only the exact size 800x600 counts (600x800 does not), that refresh rate is
// ignored, and that 24- and 32-bit modes never give a result.
TEST(DisplayModeSearch, ProbesEightHundredBySixHundred) {
  const struct {
    const char* name;
    Modes modes;
    int depth;
  } cases[] = {
      {"16 and 8 bits listed", {{800, 600, 8, 60}, {800, 600, 16, 60}}, 16},
      {"only 8 bits at 800x600", {{1024, 768, 16, 60}, {800, 600, 8, 60}}, 8},
      {"16 bits only at 1024x768", {{1024, 768, 16, 60}, {640, 480, 8, 60}}, 0},
      {"only 32-bit modes", {{800, 600, 32, 60}, {1024, 768, 32, 60}}, 0},
      {"24 bits is never asked", {{800, 600, 24, 60}}, 0},
      {"empty list", {}, 0},
      {"refresh plays no part", {{800, 600, 16, 0}, {800, 600, 16, 60}, {800, 600, 16, 75}}, 16},
      {"width and height swapped", {{600, 800, 16, 60}}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FullScreenDepth(c.modes), c.depth) << c.name;
  }
}

class DisplayModeRuns : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closing only a nonzero handle lets tests that never opened a display share this TearDown.
    if (graph != 0) plat::CloseDisplay(graph);
    graph = 0;
    whatScreenMode = 0;
    gEdition = Edition::Floravia;
  }
};

TEST_F(DisplayModeRuns, WindowThenSwitchToWindowedDoesNothing) {
  RunGraphics(0, 0);
  ASSERT_NE(graph, 0);
  EXPECT_TRUE(plat::DisplayOpen());
  EXPECT_FALSE(plat::DisplayFullScreen());
  EXPECT_EQ(whatScreenMode, 0);
  const plat::DisplayHandle before = graph;
  // whatScreenMode is already 0 here, so the call must keep the same handle and leave the display
  // open.
  switchToWindowed();
  EXPECT_EQ(graph, before);
  EXPECT_TRUE(plat::DisplayOpen());
}

TEST_F(DisplayModeRuns, SwitchToWindowedLeavesFullScreenOnce) {
  RunGraphics(0, 0);
  whatScreenMode = 1;  // as after a full-screen opening
  const plat::DisplayHandle before = graph;
  switchToWindowed();
  EXPECT_EQ(whatScreenMode, 0);
  // Leaving full screen reopens the display under a new handle. The second call then finds the
  // mode at 0 and keeps that handle.
  EXPECT_NE(graph, before);
  EXPECT_TRUE(plat::DisplayOpen());
  const plat::DisplayHandle reopened = graph;
  switchToWindowed();
  EXPECT_EQ(graph, reopened);
}

TEST_F(DisplayModeRuns, AltEditionKeepsNoScreenModeFlag) {
  gEdition = Edition::Alt;
  whatScreenMode = 1;
  RunGraphics(0, 0);
  // Under Edition::Alt, RunGraphics leaves the full-screen flag exactly as it was set before the
  // call.
  EXPECT_EQ(whatScreenMode, 1);
  EXPECT_TRUE(plat::DisplayOpen());
}

// No X server or no OpenGL: the game says so and ends, rather than run on
// unseen at full speed.
TEST(DisplayModeDeathTest, NoDisplayEndsWithTheReason) {
  // The "threadsafe" style runs the death test in a freshly started copy of the test binary, so
  // the child does not inherit the parent's SDL state through fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* driver;  // SDL_VIDEODRIVER, or null for SDL's own choice
    int fullScreen;
    const char* reason;
  } cases[] = {
      {"nosuchdisplay", 0, "nosuchdisplay"},
      {"nosuchdisplay", 1, "nosuchdisplay"},
      // No X server: SDL would settle for drawing into memory.
      {nullptr, 0, "no display server"},
  };
  for (const auto& c : cases) {
    // The child clears DISPLAY and WAYLAND_DISPLAY so no server can be reached. It turns a
    // ProgramExit into a real exit status, and reaching exit(0) fails the expectation of code 1.
    // Standard error must match "cannot open the display" followed by the reason for that case.
    EXPECT_EXIT(
        {
          SDL_QuitSubSystem(SDL_INIT_VIDEO);
          unsetenv("DISPLAY");
          unsetenv("WAYLAND_DISPLAY");
          if (c.driver) {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
          } else {
            unsetenv("SDL_VIDEODRIVER");
          }
          try {
            RunGraphics(c.fullScreen, 0);
          } catch (const plat::ProgramExit& e) {
            // A ProgramExit thrown inside the child would otherwise not become the process exit
            // code that EXPECT_EXIT checks.
            std::exit(e.status);
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("cannot open the display.*") + c.reason);
  }
}

}  // namespace
