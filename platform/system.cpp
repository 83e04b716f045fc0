#include "platform/system.h"

#include <SDL.h>

namespace plat {

void EndProgram(int status) { throw ProgramExit{status}; }
void RuntimeError(const std::string&) { EndProgram(1); }
void Notify(const std::string&) {}
void OpenURL(const std::string&) {}
void SetMessageHook(std::function<void(const std::string&)>) {}
void SetOpenUrlHook(std::function<void(const std::string&)>) {}
std::uint32_t Millisecs() { return SDL_GetTicks(); }
void Delay(int ms) { SDL_Delay(ms > 0 ? ms : 0); }
void SetClockHook(std::function<std::uint32_t()>) {}
std::string CurrentDate() { return {}; }
std::string CurrentTime() { return {}; }
TickTimer::TickTimer(double hz) : periodMs_(1000.0 / hz), start_(Millisecs()) {}
int TickTimer::Ticks() const { return 0; }
void TickTimer::Reset() {}
void SeedRnd(std::uint32_t) {}
int Rand(int lo, int) { return lo; }

}  // namespace plat
