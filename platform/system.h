// Message boxes, the browser, time, timers, randomness and ending the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Thrown by EndProgram: main returns its status, tests catch it.
struct ProgramExit {
  int status;
};

[[noreturn]] void EndProgram(int status);
// The text on the error output, then EndProgram(1).
[[noreturn]] void RuntimeError(const std::string& text);

// Modal message box titled with the app title. In full screen no box can be
// shown: "GUI unavailable in fullscreen mode" goes to the error output and
// the program ends with a failure status.
void Notify(const std::string& text);
// The default browser; same full-screen rule as Notify.
void OpenURL(const std::string& url);
// Tests: messages and opened addresses go to the hook instead.
void SetMessageHook(std::function<void(const std::string&)> hook);
void SetOpenUrlHook(std::function<void(const std::string&)> hook);

std::uint32_t Millisecs();  // wraps at 32 bits
// Signed difference of two readings, wrap-safe.
inline std::int32_t ElapsedMs(std::uint32_t now, std::uint32_t then) {
  return static_cast<std::int32_t>(now - then);
}
// Milliseconds from an earlier reading to now. Never negative: right across
// the clock's wrap for spans up to 49.7 days, where the signed ElapsedMs
// turns negative after 24.8.
inline std::uint32_t MsSince(std::uint32_t then) { return Millisecs() - then; }
void Delay(int ms);
// Tests: replace the clock (nullptr restores the real one).
void SetClockHook(std::function<std::uint32_t()> clock);

// Local date "14 Dec 2026" (English month names, never the locale) and time
// "15:06:10".
std::string CurrentDate();
std::string CurrentTime();
// The same for a given moment (seconds since the epoch), in local time.
std::string DateAt(std::int64_t when);
std::string TimeAt(std::int64_t when);

// Counts ticks at hz from its start; Reset sets the count to 0 without
// moving the phase.
class TickTimer {
 public:
  explicit TickTimer(double hz);
  int Ticks() const;
  void Reset();

 private:
  // Milliseconds since the start, summed from the 32-bit readings so the
  // count keeps growing when the clock wraps.
  std::int64_t Elapsed() const;

  double periodMs_;
  mutable std::uint32_t lastReading_;
  mutable std::int64_t elapsedMs_ = 0;
  std::int64_t base_ = 0;  // ticks at the last Reset
};

// One program-wide generator.
void SeedRnd(std::uint32_t seed);
int Rand(int lo, int hi);  // uniform, inclusive

}  // namespace plat
