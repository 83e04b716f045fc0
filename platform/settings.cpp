#include "platform/settings.h"

namespace plat {

void LoadSettings(const std::string&) {}
std::string Setting(const std::string&, const std::string& fallback) { return fallback; }

}  // namespace plat
