/*
 * Reads key=value lines into one map, split at the first '=', so "a=b=c" gives key a with value
 * "b=c". Lines without a key are skipped, and a later duplicate key wins.
 */
#include "platform/settings.h"

#include <map>

#include "platform/files.h"

namespace plat {
namespace {

std::map<std::string, std::string> gSettings;

}  // namespace

void LoadSettings(const std::string& path) {
  gSettings.clear();
  auto reader = LineReader::Open(path);
  if (!reader) return;
  while (!reader->Eof()) {
    std::string line = reader->ReadLine();
    auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    gSettings[line.substr(0, equals)] = line.substr(equals + 1);
  }
}

std::string Setting(const std::string& key, const std::string& fallback) {
  auto found = gSettings.find(key);
  return found == gSettings.end() ? fallback : found->second;
}

}  // namespace plat
