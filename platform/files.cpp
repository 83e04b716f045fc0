/*
 * Wraps POSIX calls for the game's file needs: probing, creating and listing folders, reading
 * whole or partial files, and writing files either in place or through a synced temporary file
 * that is renamed over the target. Reads and writes loop over short transfers and retry on EINTR.
 * WriteFileAtomic and RemoveStaleTempFiles work as a pair: the first names its temporaries as the
 * path plus ".tmp", the process id and a counter, and the second deletes such leftovers once they
 * are old enough. It also finds the home folder, the executable's path and the working folder
 * derived from it, and splits text into lines for LineReader.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace plat {
namespace {

// write may transfer fewer bytes than asked, so it is called until every byte is out; an
// interrupted call is retried, and any other error returns false with errno as write left it.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// For example, "saves/a.dat" gives "saves", "/a" gives "/" and "a.dat" gives ".", so a path
// without a slash still yields a folder that can be opened.
std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int FileType(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder reports kFileFolder; anything that exists
  // and is not a folder counts as regular.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return kFileNone;
  return S_ISDIR(st.st_mode) ? kFileFolder : kFileRegular;
}

bool CreateDir(const std::string& path) {
  return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool CreateDirs(const std::string& path) {
  if (path.empty()) return false;
  // The search starts at index 1 so that a leading root slash is not a prefix. For "a/b/c" it
  // tries "a", then "a/b", and then "a/b/c" itself. Failures on intermediate prefixes are ignored;
  // only the final step decides the result.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    std::string part = path.substr(0, at);
    if (FileType(part) == kFileNone) CreateDir(part);
  }
  if (FileType(path) == kFileFolder) return true;
  return CreateDir(path);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::vector<std::string>> ReadDir(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // With the largest size_t as the limit, the loop ends only at the end of the file or on an
  // error.
  return ReadFileStart(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < maxBytes) {
    // Each read is capped to what is left of maxBytes, so the result never overshoots. With
    // maxBytes 100, at most 100 bytes are read; with 0, an opened file gives the empty string.
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;  // a folder, or a read error
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {
bool WriteInPlace(const std::string& path, const std::string& bytes, bool synced) {
  // Truncating first means a failed write leaves a shortened or partial file. close runs even
  // after a failed write, and its own failure also fails the call.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && (!synced || ::fdatasync(fd) == 0);
  return ::close(fd) == 0 && ok;
}
}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return WriteInPlace(path, bytes, false);
}

bool WriteFileSynced(const std::string& path, const std::string& bytes) {
  return WriteInPlace(path, bytes, true);
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  // The atomic counter keeps names distinct across threads of one process, and O_EXCL never reuses
  // an existing file; up to 100 names are tried before giving up.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  // A name taken by a killed run (the same process id, its file not yet
  // stale) is passed over, not a failed save.
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // errno is saved at the first failure, because the later close or unlink may overwrite it before
  // the caller reads it.
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;  // the caller tells the player why
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dirFd = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The result of the folder fsync is ignored: the file is already in place, so a failure there
  // does not fail the save.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// lstat keeps symbolic links from being followed, so only regular files are removed. With
// minAgeSeconds 60, a file last modified 90 seconds ago is deleted and one modified 30 seconds ago
// stays.
void RemoveStaleTempFiles(const std::string& folder, int minAgeSeconds) {
  auto names = ReadDir(folder);
  if (!names) return;
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : *names) {
    if (name.find(".tmp") == std::string::npos) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= minAgeSeconds) ::unlink(path.c_str());
  }
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

// For "a\r\nb" starting at pos 0, the first call returns "a" and leaves pos at 3; the second
// returns "b" and leaves pos at 4, which is the end.
std::string ReadLineFrom(std::string_view data, std::size_t& pos) {
  std::string line;
  while (pos < data.size()) {
    char c = data[pos++];
    if (c == '\n' || c == '\0') break;
    if (c != '\r') line += c;
  }
  return line;
}

std::optional<LineReader> LineReader::Open(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return LineReader(std::move(*bytes));
}

std::string HomeDir() {
  std::string home;
  // HOME counts only when it is set and non-empty. Otherwise getpwuid_r is used with a buffer
  // sized by sysconf, or 16384 bytes when sysconf reports no size. The result is empty when both
  // fail.
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      home = found->pw_dir;
    }
  }
  while (!home.empty() && home.back() == '/') home.pop_back();
  return home;
}

std::string ExecutablePath() {
  std::string path(4096, '\0');
  for (;;) {
    // readlink neither terminates the text nor reports truncation, so a result that fills the
    // whole buffer may be cut short: the buffer is doubled and the call retried until the result
    // fits.
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string WorkingDirFor(const std::string& exePath) {
  // The first ".app/" counts, as for the resource folder.
  auto app = exePath.find(".app/");
  // "/g/Game.app/Contents/MacOS/game" is cut to "/g/Game.app", which gives "/g"; "/g/bin/game"
  // gives "/g/bin".
  if (app != std::string::npos) return ParentOf(exePath.substr(0, app + 4));
  return ParentOf(exePath);
}

void SetWorkingDirFromExecutable() {
  std::string exe = ExecutablePath();
  if (exe.empty()) return;
  // A failed chdir is ignored and does not stop the program.
  if (::chdir(WorkingDirFor(exe).c_str()) != 0) {
    // Relative paths then resolve against wherever the program was started.
  }
}

}  // namespace plat
