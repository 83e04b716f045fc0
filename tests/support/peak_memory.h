// How much memory a piece of code holds at its peak, for the tests that
// bound what hostile input may cost.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

// The most memory the process held at once while f ran, in kB (0 when the
// system can't tell).
inline long PeakGrowthKb(const std::function<void()>& f) {
  auto status = [](const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return -1L;
  };
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";  // the peak starts again from what is held now
  reset.close();
  const long before = status("VmRSS:");
  if (!reset || before < 0) return 0;
  f();
  return status("VmHWM:") - before;
}

}  // namespace testsupport
