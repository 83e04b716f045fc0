// A copy of a gallery's folder, taken while a server serves it.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "server/sqlite_store.h"

namespace gallery {
namespace {

// The copy of the database goes by this name until the gardens' files are
// in: a backup cut short has no gallery.db.
constexpr char kCopyName[] = "gallery.db.partial";

struct Handle {
  sqlite3* db = nullptr;
  ~Handle() { Close(); }
  void Close() {
    sqlite3_close_v2(db);
    db = nullptr;
  }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// Runs sql, handing each row to row (when there is one).
bool Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (row) row(stmt);
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string Text(sqlite3_stmt* stmt, int col) {
  const void* data = sqlite3_column_blob(stmt, col);
  return data ? std::string(static_cast<const char*>(data),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)))
              : std::string();
}

bool Empty(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name != "." && name != "..") return false;
  }
  return true;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Syncs a folder, or with everything the folder's disk holds.
bool Sync(const std::string& folder, bool wholeDisk) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = (wholeDisk ? ::syncfs(fd) : ::fsync(fd)) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

// Writes a file and starts it on its way to the disk without waiting for
// it: the copy reaches the disk as it goes, not in one heap at the end,
// which held the server's synced commits back for a second and more.
bool WriteStarted(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      error = n == 0 ? ENOSPC : errno;
    }
  }
  if (error == 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0 && error == 0) error = errno;
  errno = error;
  return error == 0;
}

}  // namespace

bool SqliteStore::Backup(const std::string& dir, const std::string& dest, BackupFigures& copied,
                         std::string& error) {
  copied = {};
  const std::string live = dir + "/gallery.db";
  if (plat::FileType(dir) != plat::kFileFolder) {
    error = dir + " is no folder";
    return false;
  }
  if (plat::FileType(live) != plat::kFileRegular ||
      plat::FileType(dir + "/gardens") != plat::kFileFolder) {
    error = dir + " holds no gallery (no gallery.db and gardens/)";
    return false;
  }
  const int destType = plat::FileType(dest);
  if (destType == plat::kFileRegular) {
    error = dest + " is a file: a backup goes into a new or empty folder";
    return false;
  }
  if (destType == plat::kFileFolder) {
    const auto names = plat::ReadDir(dest);
    if (!names) {
      error = "cannot read " + dest + ": " + std::strerror(errno);
      return false;
    }
    if (!Empty(*names)) {
      error = dest + " is not empty: a backup goes into a new or empty folder";
      return false;
    }
  }

  // Opened as the server's handles are, but only to read (query_only): it
  // shares their write-ahead log, and their writes go on while it reads.
  // A log with something in it, with no server on the folder (one was
  // killed), is not folded into gallery.db as the last handle's close
  // would: that is the next server's to do. With an empty log or none, the
  // close leaves the folder as it was.
  const bool logHeld = FileSize(live + "-wal") > 0;
  Handle source;
  auto openSource = [&](const std::string& name, int flags) {
    source.Close();
    if (sqlite3_open_v2(name.c_str(), &source.db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      return false;
    }
    sqlite3_busy_timeout(source.db, 10000);
    if (logHeld) sqlite3_db_config(source.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return sqlite3_exec(source.db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           Query(source.db, "SELECT COUNT(*) FROM sqlite_master");
  };
  if (!openSource(live, SQLITE_OPEN_READWRITE)) {
    // A folder nobody can write (a read-only mount) gets no shared memory
    // for the log: without a log to read, the file alone is the database.
    const std::string why = source.Error();
    if (FileSize(live + "-wal") > 0 ||
        !openSource("file:" + live + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
      error = "cannot read " + live + ": " + why;
      return false;
    }
  }
  int version = 0;
  Query(source.db, "PRAGMA user_version",
        [&](sqlite3_stmt* stmt) { version = sqlite3_column_int(stmt, 0); });
  if (version > kSchemaVersion) {
    error = live + " was made by a newer server";
    return false;
  }
  if (!Query(source.db, "SELECT id, file_key FROM gardens LIMIT 0")) {
    error = dir + " holds no gallery: " + source.Error();
    return false;
  }

  bool madeDest = false;
  if (destType == plat::kFileNone) {
    if (!plat::CreateDir(dest)) {
      error = "cannot make " + dest + ": " + std::strerror(errno);
      return false;
    }
    madeDest = true;
  }
  const std::string copyPath = dest + "/" + kCopyName;
  bool named = false;
  // What a failed backup made goes again, so that nothing in dest looks
  // like a backup that isn't one.
  auto undo = [&] {
    bool gone = true;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      const std::string path = copyPath + suffix;
      if (plat::FileType(path) != plat::kFileNone) gone = plat::DeleteFile(path) && gone;
    }
    const std::string gardens = dest + "/gardens";
    if (plat::FileType(gardens) == plat::kFileFolder) {
      for (const std::string& name : plat::ReadDir(gardens).value_or(std::vector<std::string>())) {
        if (name != "." && name != "..") gone = plat::DeleteFile(gardens + "/" + name) && gone;
      }
      gone = ::rmdir(gardens.c_str()) == 0 && gone;
    }
    if (named) gone = plat::DeleteFile(dest + "/gallery.db") && gone;
    if (madeDest) gone = ::rmdir(dest.c_str()) == 0 && gone;
    if (!gone) error += "; " + dest + " is left half-written: delete it";
    return false;
  };

  // The database as it stands at one moment: one step copies every page in
  // one read of it. (Step by step, each write of the server between two
  // steps would start the copy again.)
  Handle copy;
  if (sqlite3_open_v2(copyPath.c_str(), &copy.db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = "cannot make " + copyPath + ": " + copy.Error();
    return undo();
  }
  // Synced with the files, once all are written.
  sqlite3_exec(copy.db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
  if (!backup) {
    error = "cannot copy the database: " + copy.Error();
    return undo();
  }
  int rc = SQLITE_OK;
  for (int tries = 0; tries < 3; ++tries) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    error = "copying the database failed: " + copy.Error();
    return undo();
  }
  source.Close();

  // Uploads begun and not acknowledged have no files in the copy; a start
  // on it would only sweep their entries. Then the copy checks itself.
  std::string mode;
  bool pending = false;
  std::vector<std::string> problems;
  const bool checked =
      Query(copy.db, "PRAGMA journal_mode = DELETE",
            [&](sqlite3_stmt* stmt) { mode = Text(stmt, 0); }) &&
      Query(copy.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pending'",
            [&](sqlite3_stmt*) { pending = true; }) &&
      (!pending || Query(copy.db, "DELETE FROM pending")) &&
      Query(copy.db, "PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        if (Text(stmt, 0) != "ok") problems.push_back(Text(stmt, 0));
      });
  if (!checked || mode != "delete") {
    error = "checking the copy of the database failed: " + copy.Error();
    return undo();
  }
  if (!problems.empty()) {
    error = "the copy of the database is damaged (" + problems.front() + "): the database of " +
            dir + " may be too";
    return undo();
  }
  std::vector<std::pair<std::int64_t, std::string>> gardens;
  if (!Query(copy.db, "SELECT id, file_key FROM gardens", [&](sqlite3_stmt* stmt) {
        gardens.emplace_back(sqlite3_column_int64(stmt, 0), Text(stmt, 1));
      })) {
    error = "reading the copy of the database failed: " + copy.Error();
    return undo();
  }
  copy.Close();
  copied.databaseBytes = FileSize(copyPath);

  // Each garden's files were whole before its row was committed, and are
  // never written again.
  if (!plat::CreateDir(dest + "/gardens")) {
    error = "cannot make " + dest + "/gardens: " + std::strerror(errno);
    return undo();
  }
  std::vector<std::int64_t> lacking;
  for (const auto& [id, key] : gardens) {
    if (!IsFileKey(key)) {
      lacking.push_back(id);
      continue;
    }
    for (GardenFile which : {GardenFile::kSave, GardenFile::kThumbnail}) {
      const std::string name = FileName(key, which);
      const auto bytes = plat::ReadWholeFile(dir + "/gardens/" + name);
      if (!bytes) {
        lacking.push_back(id);
        break;
      }
      if (!WriteStarted(dest + "/gardens/" + name, *bytes)) {
        error = "cannot write " + dest + "/gardens/" + name + ": " + std::strerror(errno);
        return undo();
      }
      ++copied.files;
      copied.fileBytes += static_cast<std::int64_t>(bytes->size());
    }
  }
  if (!lacking.empty()) {
    error = "the files of " + std::to_string(lacking.size()) +
            (lacking.size() > 1 ? " gardens of " : " garden of ") + dir + " are missing (id " +
            std::to_string(lacking.front()) + (lacking.size() > 1 ? " and more)" : ")");
    return undo();
  }
  if (!Sync(dest, true)) {
    error = "cannot sync " + dest + ": " + std::strerror(errno);
    return undo();
  }
  named = plat::RenameFile(copyPath, dest + "/gallery.db");
  if (!named || !Sync(dest, false)) {
    error = "cannot name the copy " + dest + "/gallery.db: " + std::strerror(errno);
    return undo();
  }
  copied.gardens = static_cast<std::int64_t>(gardens.size());
  return true;
}

}  // namespace gallery
