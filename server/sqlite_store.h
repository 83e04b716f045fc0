// The gallery kept in one folder: an SQLite database (WAL, an upload's
// commit synced) with the gardens' files beside it, under random names that
// the database hands out. One server at a time uses a folder.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/gallery_store.h"

struct sqlite3;

namespace gallery {

// What the store remembers of its clients so that each counts once.
struct ClientMemory {
  // Clients of counted votes, kept on disk (some 42 bytes each); past it
  // the oldest are forgotten.
  std::int64_t voters = 1000000;
  // Client and garden pairs whose ping counted, kept in memory (some 40
  // bytes each) for one to two days, or less once this many came.
  std::size_t pingPairs = 200000;
};

// What a backup holds.
struct BackupFigures {
  std::int64_t gardens = 0;
  std::int64_t files = 0;
  std::int64_t fileBytes = 0;
  std::int64_t databaseBytes = 0;
};

class SqliteStore : public GalleryStore {
 public:
  // Makes the folder, the database and its tables when missing. nullptr,
  // with the reason in error, when the folder or the database can't be
  // used. A store that can read but not write opens read-only.
  static std::unique_ptr<SqliteStore> Open(const std::string& dir, std::string& error,
                                           ClientMemory memory = {});
  ~SqliteStore() override;

  std::optional<std::int64_t> Add(const NewGarden& garden) override;
  std::optional<GalleryPage> List(const PageQuery& query) override;
  Outcome Ping(std::int64_t id, const std::string& client) override;
  Outcome Vote(std::int64_t id, int vote, const std::string& client) override;
  std::optional<std::string> ReadFile(std::int64_t id, GardenFile which) override;
  std::optional<std::int64_t> Count() override;
  bool ReadOnly() const override { return !readOnly_.empty(); }
  // The statement List runs for a query: its gardens' count, or its rows
  // (?1 the owner, ?2 and ?3 the page's size and offset).
  static std::string ListSql(const PageQuery& query, bool count);
  // Why it can't write; empty when it can.
  const std::string& ReadOnlyReason() const { return readOnly_; }

  // Copies the gallery in dir into dest, a new or empty folder, while a
  // server may be serving dir (its lock is not taken): the database as it
  // stood at one moment, then the files of every garden it holds. False,
  // with the reason in error, when the copy can't be made whole; what it
  // made of dest is then taken away again. What dir holds is only read
  // (SQLite may make its log's index there).
  static bool Backup(const std::string& dir, const std::string& dest, BackupFigures& copied,
                     std::string& error);

 private:
  class Connection;
  class Lease;

  // The database's user_version: what this server's tables are.
  static constexpr int kSchemaVersion = 3;

  explicit SqliteStore(std::string dir);
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);
  bool SweepPending(Connection& connection);
  bool ProbeWrites(Connection& connection, std::string& why);
  std::string FilePath(const std::string& key, GardenFile which) const;
  // A garden's file in gardens/, by its key.
  static std::string FileName(const std::string& key, GardenFile which);
  // A key this store made: 32 hex digits.
  static bool IsFileKey(const std::string& key);
  struct Row {
    const NewGarden* garden;
    const std::string* key;
    std::optional<std::int64_t> id;
    bool done = false;
  };
  std::optional<std::int64_t> CommitRow(const NewGarden& garden, const std::string& key);
  void CommitRows(const std::vector<Row*>& rows);
  void KeepLogSmall();
  void LogGrew(int pages);
  // A keyed hash of the client's address with the garden: what is kept of
  // it, so that it counts once.
  std::int64_t ClientTag(std::int64_t id, const std::string& client) const;

  std::string dir_;
  int lockFd_ = -1;       // the folder, locked while the store is open
  std::string readOnly_;  // why it can't write
  // How handles open: for writing; for reading where writing fails (a full
  // disk: the log's index lives in the handle's own memory, so there is
  // one handle only); for reading a database that can't change at all (a
  // read-only mount: what the log holds is not seen).
  enum class OpenMode { kWrite, kRead, kFrozen };
  OpenMode mode_ = OpenMode::kWrite;
  std::mutex mutex_;
  // Handles not in use; each thread takes one for the length of a call.
  std::vector<std::unique_ptr<Connection>> idle_;
  // Writes, and the log's checkpoint, one at a time. SQLite lets one writer
  // in at a time anyway, but those it keeps waiting poll with sleeps, so
  // the checkpoint, one among a crowd of writers, came in seconds late
  // while the log grew by some 80 MB a second; here it waits its turn.
  std::mutex writing_;
  // Checkpoints the write-ahead log so that it stays small under a flood of
  // pings and votes with readers always at work.
  std::condition_variable wake_;
  bool closing_ = false;
  bool logLong_ = false;
  std::thread checkpointer_;
  // Rows of uploads waiting for the next commit.
  std::mutex commitMutex_;
  std::condition_variable committed_;
  std::vector<Row*> rows_;
  bool committing_ = false;
  ClientMemory memory_;
  // The key of the clients' hashes, made with the database.
  unsigned char clientKey_[16] = {};
  // The client and garden pairs whose ping counted lately, with writing_
  // held: two spans' worth, each of at most half memory_.pingPairs.
  std::unordered_set<std::int64_t> pinged_;
  std::unordered_set<std::int64_t> pingedBefore_;
  std::chrono::steady_clock::time_point pingedSince_ = std::chrono::steady_clock::now();
};

}  // namespace gallery
