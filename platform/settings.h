// Packager settings: "settings.ini" in the resource folder, key=value lines
// written by the build. A missing file or key keeps the built-in default.
#pragma once

#include <string>

namespace plat {

void LoadSettings(const std::string& path);
std::string Setting(const std::string& key, const std::string& fallback);

}  // namespace plat
