/*
 * Checks the platform system layer against its contracts. Ending the program throws ProgramExit
 * carrying a status for main to return, instead of returning. Message and address hooks replace
 * the window and the browser, and in full screen both end the program instead. The millisecond
 * clock and TickTimer are checked for 32-bit wrap-around, partly under a fake clock that the tests
 * move by hand. Seeded random draws and locale-independent date and time text complete the set.
 */
#include "platform/system.h"

#include <stdlib.h>

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/gfx.h"
#include "support/fake_clock.h"
#include "support/german_locale.h"

namespace {

// FAIL only runs if EndProgram returns instead of throwing.
TEST(EndProgram, ThrowsTheStatusForMainToReturn) {
  try {
    plat::EndProgram(3);
    FAIL() << "EndProgram returned";
  } catch (const plat::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
}

// The text reaches stderr with a newline added, and the exit status is 1.
TEST(EndProgram, RuntimeErrorPrintsTheTextAndFails) {
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    plat::RuntimeError("failed to read current directory");
  } catch (const plat::ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to read current directory\n");
  EXPECT_EQ(status, 1);
}

TEST(Messages, HooksReceiveMessagesAndAddressesInAWindow) {
  std::vector<std::string> messages, urls;
  plat::SetMessageHook([&](const std::string& text) { messages.push_back(text); });
  plat::SetOpenUrlHook([&](const std::string& url) { urls.push_back(url); });
  plat::Notify("Nie mozna zaladowac sfx/x.ogg");
  plat::OpenURL("http://www.floravia.example/more-games?id=floravia&os=mac");
  // Hooks are cleared so that later tests see the default behaviour again.
  plat::SetMessageHook(nullptr);
  plat::SetOpenUrlHook(nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"Nie mozna zaladowac sfx/x.ogg"});
  EXPECT_EQ(urls,
            std::vector<std::string>{"http://www.floravia.example/more-games?id=floravia&os=mac"});
}

TEST(Messages, InFullScreenBoxesAndAddressesEndTheProgram) {
  // Depth 16 gives a full-screen display, which the next assertion checks. Each action must print
  // the same line and exit with status 1, without calling either hook.
  plat::DisplayHandle display = plat::OpenDisplay(1024, 768, 16, 60);
  ASSERT_NE(display, 0);
  ASSERT_TRUE(plat::DisplayFullScreen());
  int hooked = 0;
  plat::SetMessageHook([&](const std::string&) { ++hooked; });
  plat::SetOpenUrlHook([&](const std::string&) { ++hooked; });
  std::function<void()> actions[] = {
      [] { plat::Notify("Can't load image: gfx/x.png"); },
      [] { plat::OpenURL("http://www.floravia.example/more-games?id=floravia"); },
  };
  for (auto& action : actions) {
    testing::internal::CaptureStderr();
    int status = 0;
    try {
      action();
    } catch (const plat::ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GUI unavailable in fullscreen mode\n");
    EXPECT_EQ(status, 1);
  }
  plat::CloseDisplay(display);
  plat::SetMessageHook(nullptr);
  plat::SetOpenUrlHook(nullptr);
  EXPECT_EQ(hooked, 0);  // no box, no browser
}

// ElapsedMs is now minus then in 32 bits, read as signed. 5 - 0xFFFFFFFB wraps to 10, and
// 0x80000000 - 0x7FFFFFFF is 1 even though the two values straddle the sign bit.
TEST(Clock, ElapsedIsWrapSafe) {
  struct Case {
    std::uint32_t now, then;
    std::int32_t elapsed;
  } cases[] = {
      {1500, 1000, 500},
      {1000, 1500, -500},
      {5, 0xFFFFFFFBu, 10},  // across the 32-bit wrap
      {0x80000000u, 0x7FFFFFFFu, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ElapsedMs(c.now, c.then), c.elapsed);
}

TEST(Clock, RealClockAdvancesWithDelayAndTheHookReplacesIt) {
  std::uint32_t before = plat::Millisecs();
  plat::Delay(30);
  EXPECT_GE(plat::ElapsedMs(plat::Millisecs(), before), 30);

  // While the hook is set, Millisecs returns its value. Once it is removed, the real clock is back
  // and still at least 30 ms past before.
  plat::SetClockHook([] { return 0xFFFFFFF0u; });
  EXPECT_EQ(plat::Millisecs(), 0xFFFFFFF0u);
  plat::SetClockHook(nullptr);
  EXPECT_GE(plat::ElapsedMs(plat::Millisecs(), before), 30);
}

class FakeClock : public testsupport::FakeClockTest {};

// Ticks is the number of whole periods elapsed. At 30 Hz, 100 ms gives 3; at 10 Hz, 399 ms gives 3
// and 400 ms gives 4.
TEST_F(FakeClock, TickTimerCountsWholePeriodsAtItsRate) {
  struct Case {
    double hz;
    std::uint32_t after;
    int ticks;
  } cases[] = {
      {10, 0, 0},  {10, 99, 0}, {10, 100, 1},   {10, 399, 3}, {10, 400, 4},
      {50, 19, 0}, {50, 20, 1}, {50, 1000, 50}, {30, 100, 3}, {30, 1000, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz after " << c.after << " ms");
    // Each case starts its own timer at the same time, so the cases do not affect one another.
    now_ = 1000;
    plat::TickTimer timer(c.hz);
    now_ += c.after;
    EXPECT_EQ(timer.Ticks(), c.ticks);
  }
}

// After 450 ms with 4 ticks, Reset zeroes the count but keeps the 100 ms grid. The next tick comes
// at 500 ms, not 550. At 800 ms, the count since the reset is 4 (500, 600, 700, 800).
TEST_F(FakeClock, ResetKeepsThePhase) {
  plat::TickTimer timer(10);
  now_ += 450;
  EXPECT_EQ(timer.Ticks(), 4);
  timer.Reset();
  EXPECT_EQ(timer.Ticks(), 0);
  now_ += 49;
  EXPECT_EQ(timer.Ticks(), 0);
  now_ += 1;  // 500 ms from the start: the next tick on the old phase
  EXPECT_EQ(timer.Ticks(), 1);
  now_ += 300;
  EXPECT_EQ(timer.Ticks(), 4);
}

TEST_F(FakeClock, TickTimerRunsOnAcrossTheClocksWrap) {
  // 100 ms before the wrap plus 300 ms after it is 400 ms, which is 4 ticks at 10 Hz.
  now_ = 0xFFFFFF9Cu;  // 100 ms before the wrap
  plat::TickTimer timer(10);
  now_ = 300;
  EXPECT_EQ(timer.Ticks(), 4);
}

// 49.7 days after its start the clock reads the start's value again: the
// count since the last reset must not turn negative (the shovel would stop).
TEST_F(FakeClock, TickTimerCountsOnWhenTheClockComesRoundToItsStart) {
  // Four steps of 2^30 ms sum to 2^32, bringing the clock back to its start. After the Reset, one
  // step of 1073741824 ms at 100 ms per tick is 10737418 whole ticks.
  plat::TickTimer timer(10);
  for (int i = 0; i < 3; ++i) {
    now_ += 0x40000000u;
    timer.Ticks();  // read now and then, as the game does
  }
  timer.Reset();
  EXPECT_EQ(timer.Ticks(), 0);
  now_ += 0x40000000u;  // back past the start
  EXPECT_EQ(timer.Ticks(), 10737418);
  timer.Reset();
  now_ += 1000;
  EXPECT_EQ(timer.Ticks(), 10);
}

// Both ends of the range must be reachable: 5000 draws over 26 values should hit every letter. The
// same seed must repeat its 40 draws, and the next seed must change them.
TEST(Random, InclusiveRangeAndSeededReproducibility) {
  plat::SeedRnd(20240305);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    int letter = plat::Rand(97, 122);
    ASSERT_GE(letter, 97);
    ASSERT_LE(letter, 122);
    seen.insert(letter);
  }
  EXPECT_EQ(seen.size(), 26u);  // a and z included

  EXPECT_EQ(plat::Rand(4, 4), 4);

  auto draw = [](std::uint32_t seed) {
    plat::SeedRnd(seed);
    std::vector<int> values;
    for (int i = 0; i < 40; ++i) values.push_back(plat::Rand(0, 1000));
    return values;
  };
  EXPECT_EQ(draw(1234), draw(1234));
  EXPECT_NE(draw(1234), draw(1235));
}

using testsupport::GermanLocale;

// timegm reads the fields as UTC, whatever TZ is set to.
std::int64_t Utc(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return timegm(&t);
}

TEST_F(GermanLocale, DateUsesEnglishMonthsWhateverTheLocale) {
  // The locale really is German: its own month names differ.
  std::tm march{};
  march.tm_mon = 2;
  char localName[32];
  // This check proves the locale took effect, so that the DateAt checks below show its month names
  // are not used.
  std::strftime(localName, sizeof localName, "%b", &march);
  ASSERT_STREQ(localName, "M\xc3\xa4r");

  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(plat::DateAt(Utc(2024, m, 15, 12, 0, 0)),
              std::string("15 ") + months[m - 1] + " 2024");
  }
  struct Case {
    std::int64_t when;
    const char* date;
    const char* time;
  } cases[] = {
      {Utc(2024, 3, 5, 9, 30, 15), "05 Mar 2024", "09:30:15"},  // leading zeros
      {Utc(2026, 12, 31, 23, 59, 59), "31 Dec 2026", "23:59:59"},
      {Utc(2027, 1, 1, 0, 0, 0), "01 Jan 2027", "00:00:00"},  // midnight is 00
  };
  // Day and time fields are zero-padded, and hours run on a 24-hour clock.
  for (const auto& c : cases) {
    EXPECT_EQ(plat::DateAt(c.when), c.date);
    EXPECT_EQ(plat::TimeAt(c.when), c.time);
  }

  // The current reading has the same form.
  std::string now = plat::CurrentDate();
  // "DD Mon YYYY" is 11 characters, with the month at offset 3. The time reads "HH:MM:SS", 8
  // characters.
  ASSERT_EQ(now.size(), 11u);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(now.substr(3, 3), months[local.tm_mon]);
  EXPECT_EQ(plat::CurrentTime().size(), 8u);
}

}  // namespace
