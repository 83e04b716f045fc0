#include "platform/files.h"

namespace plat {

int FileType(const std::string&) { return kFileNone; }
bool CreateDir(const std::string&) { return false; }
bool CreateDirs(const std::string&) { return false; }
bool DeleteFile(const std::string&) { return false; }
bool RenameFile(const std::string&, const std::string&) { return false; }
std::optional<std::vector<std::string>> ReadDir(const std::string&) { return std::nullopt; }
std::optional<std::string> ReadWholeFile(const std::string&) { return std::nullopt; }
bool WriteWholeFile(const std::string&, const std::string&) { return false; }
bool WriteFileAtomic(const std::string&, const std::string&) { return false; }
std::string ReadLineFrom(std::string_view data, std::size_t& pos) {
  pos = data.size();
  return {};
}
std::optional<LineReader> LineReader::Open(const std::string&) { return std::nullopt; }
std::string HomeDir() { return {}; }
std::string ExecutablePath() { return {}; }
void SetWorkingDirFromExecutable() {}

}  // namespace plat
