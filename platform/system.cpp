/*
 * Wraps SDL and the standard library for message boxes, the browser, the clock, dates and
 * randomness, with hooks that replace the message box, the browser and the clock. EndProgram
 * throws ProgramExit rather than exiting, so every ending, including GuiUnavailable and
 * RuntimeError, unwinds to whoever catches it. TickTimer builds on Millisecs: Elapsed sums the
 * wrapping 32-bit readings into 64 bits, and Ticks and Reset turn that sum into whole periods
 * counted from a base.
 */
#include "platform/system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <limits>
#include <random>
#include <thread>
#include <utility>

#include "platform/gfx.h"

namespace plat {
namespace {

std::function<void(const std::string&)> gMessageHook;
std::function<void(const std::string&)> gOpenUrlHook;
std::function<std::uint32_t()> gClockHook;
// Default-seeded, so the draws repeat from run to run until SeedRnd.
std::mt19937 gRandom;

[[noreturn]] void GuiUnavailable() {
  std::cerr << "GUI unavailable in fullscreen mode" << std::endl;
  EndProgram(1);
}

// Never from the locale: the player id and the dates stay English everywhere.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm LocalAt(std::int64_t when) {
  std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace

void EndProgram(int status) { throw ProgramExit{status}; }

void RuntimeError(const std::string& text) {
  std::cerr << text << std::endl;
  EndProgram(1);
}

void Notify(const std::string& text) {
  if (DisplayFullScreen()) GuiUnavailable();
  if (gMessageHook) {
    gMessageHook(text);
    return;
  }
  // SDL_ShowSimpleMessageBox returns nonzero when it fails.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, AppTitle().c_str(), text.c_str(),
                               nullptr) != 0) {
    // No way to show it (no display server): keep the text for whoever reads the log.
    std::cerr << AppTitle() << ": " << text << std::endl;
  }
}

void OpenURL(const std::string& url) {
  if (DisplayFullScreen()) GuiUnavailable();
  if (gOpenUrlHook) {
    gOpenUrlHook(url);
    return;
  }
  SDL_OpenURL(url.c_str());
}

void SetMessageHook(std::function<void(const std::string&)> hook) {
  gMessageHook = std::move(hook);
}

void SetOpenUrlHook(std::function<void(const std::string&)> hook) {
  gOpenUrlHook = std::move(hook);
}

std::uint32_t Millisecs() {
  if (gClockHook) return gClockHook();
  // The steady clock never goes backwards. Its count is cut to 32 bits, so readings wrap and only
  // their differences mean anything.
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return static_cast<std::uint32_t>(ms);
}

void Delay(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockHook(std::function<std::uint32_t()> clock) { gClockHook = std::move(clock); }

std::string CurrentDate() { return DateAt(std::time(nullptr)); }
std::string CurrentTime() { return TimeAt(std::time(nullptr)); }

std::string DateAt(std::int64_t when) {
  std::tm t = LocalAt(when);
  char text[32];
  // The % 12 keeps the index inside the month table.
  std::snprintf(text, sizeof text, "%02d %s %04d", t.tm_mday, kMonths[t.tm_mon % 12],
                t.tm_year + 1900);
  return text;
}

std::string TimeAt(std::int64_t when) {
  std::tm t = LocalAt(when);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

TickTimer::TickTimer(double hz) : periodMs_(1000.0 / hz), lastReading_(Millisecs()) {}

std::int64_t TickTimer::Elapsed() const {
  const std::uint32_t now = Millisecs();
  // The unsigned difference is right across a wrap: a reading of 0xFFFFFFF0 followed by 0x10 adds
  // 32.
  elapsedMs_ += static_cast<std::uint32_t>(now - lastReading_);
  lastReading_ = now;
  return elapsedMs_;
}

namespace {

// The epsilon keeps 100 ms at 30 Hz from coming out as 2.999.
std::int64_t WholeTicks(std::int64_t ms, double periodMs) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(ms) / periodMs + 1e-9));
}

}  // namespace

int TickTimer::Ticks() const {
  // Whole periods since the start, minus those at the last Reset. At 30 Hz, a Reset at 250 ms sets
  // base 7, and 270 ms gives 8 - 7 = 1.
  const std::int64_t n = WholeTicks(Elapsed(), periodMs_) - base_;
  return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
}

// Back to 0 on the current phase: the next tick comes when it would have.
void TickTimer::Reset() { base_ = WholeTicks(Elapsed(), periodMs_); }

void SeedRnd(std::uint32_t seed) { gRandom.seed(seed); }

int Rand(int lo, int hi) {
  // Swapped bounds give the same range: Rand(5, 1) draws from 1 to 5.
  if (lo > hi) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(gRandom);
}

}  // namespace plat
