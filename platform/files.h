// Files and folders. Texts are 8-bit byte strings, never transcoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum FileKind : int { kFileNone = 0, kFileRegular = 1, kFileFolder = 2 };

int FileType(const std::string& path);
bool CreateDir(const std::string& path);   // one level; the parent must exist
bool CreateDirs(const std::string& path);  // with every missing parent
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Entries in the system's order, "." and ".." included; nullopt when the
// folder can't be listed.
std::optional<std::vector<std::string>> ReadDir(const std::string& path);

std::optional<std::string> ReadWholeFile(const std::string& path);
// Its first maxBytes at most (all of a shorter file).
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// The same, on the disk when it returns; its folder is not synced, so the
// name may still be lost in a crash.
bool WriteFileSynced(const std::string& path, const std::string& bytes);
// Temporary file in the same folder, then rename: the old file survives a
// failed write, which leaves errno saying why.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);

// Removes the temporary files that writes killed midway left in folder:
// regular files whose names hold ".tmp", untouched for minAgeSeconds (a
// write in progress elsewhere is younger).
void RemoveStaleTempFiles(const std::string& folder, int minAgeSeconds = 60);
// A write past a file-size limit then fails (EFBIG) instead of the signal
// killing the process midway through a save.
void IgnoreFileSizeLimitSignal();

// One line by the game's rule: CR dropped anywhere; LF, NUL or the end end
// a line (LF/NUL consumed). At the end it gives the empty text.
std::string ReadLineFrom(std::string_view data, std::size_t& pos);

// A whole file (or a body in memory) read line by line.
class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(std::string data) : data_(std::move(data)) {}
  static std::optional<LineReader> Open(const std::string& path);
  bool Eof() const { return pos_ >= data_.size(); }
  std::string ReadLine() { return ReadLineFrom(data_, pos_); }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

// Lines written with CR LF.
class LineWriter {
 public:
  void WriteLine(const std::string& line) {
    text_ += line;
    text_ += "\r\n";
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string HomeDir();         // HOME, else the password database; no trailing "/"
std::string ExecutablePath();  // /proc/self/exe
// The folder that holds the application folder ("X.app"), or the
// executable's own folder, becomes the working directory.
void SetWorkingDirFromExecutable();
// The folder SetWorkingDirFromExecutable picks for an executable path.
std::string WorkingDirFor(const std::string& exePath);

}  // namespace plat
