#include "server/sqlite_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/files.h"
#include "server/allowance.h"

namespace gallery {
namespace {

constexpr std::size_t kMaxIdle = 64;
// The write-ahead log is checkpointed back to nothing past this many pages
// (4 MiB of them).
constexpr int kLogCheckpointPages = 1000;
// A client's ping counts once per garden in this span; the pairs that
// pinged are remembered for one to two spans.
constexpr auto kPingSpan = std::chrono::hours(24);

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS gardens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name BLOB NOT NULL,
  author BLOB NOT NULL,
  owner BLOB NOT NULL,
  uploaded INTEGER NOT NULL,
  file_key TEXT NOT NULL,
  pings INTEGER NOT NULL DEFAULT 0,
  votes INTEGER NOT NULL DEFAULT 0,
  vote_sum INTEGER NOT NULL DEFAULT 0,
  rating REAL NOT NULL DEFAULT 0
);
-- One for every list the page request can ask for, so that none sorts:
-- all gardens, the unrated ones (votes = 0), a player's, a player's
-- unrated ones; each newest, most pinged and best rated first.
CREATE INDEX IF NOT EXISTS gardens_by_owner ON gardens (owner, id);
CREATE INDEX IF NOT EXISTS gardens_by_pings ON gardens (pings, id);
CREATE INDEX IF NOT EXISTS gardens_by_rating ON gardens (rating, votes, id);
CREATE INDEX IF NOT EXISTS gardens_by_votes ON gardens (votes, id);
CREATE INDEX IF NOT EXISTS gardens_by_votes_pings ON gardens (votes, pings, id);
CREATE INDEX IF NOT EXISTS gardens_by_owner_votes ON gardens (owner, votes, id);
CREATE INDEX IF NOT EXISTS gardens_by_owner_pings ON gardens (owner, pings, id);
CREATE INDEX IF NOT EXISTS gardens_by_owner_votes_pings ON gardens (owner, votes, pings, id);
CREATE INDEX IF NOT EXISTS gardens_by_owner_rating ON gardens (owner, rating, votes, id);
-- An upload's file key, entered before its files are written and removed
-- with the commit of its row: what a start may sweep, and nothing else.
CREATE TABLE IF NOT EXISTS pending (file_key TEXT PRIMARY KEY);
-- A counted vote's client, as a keyed hash of its address with the garden,
-- in the order they came (seq): one vote counts per client and garden.
CREATE TABLE IF NOT EXISTS voters (seq INTEGER PRIMARY KEY, garden INTEGER NOT NULL,
                                   tag INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS voters_by_garden ON voters (garden, tag);
-- The key of those hashes, random, made with the database.
CREATE TABLE IF NOT EXISTS secrets (name TEXT PRIMARY KEY, value BLOB NOT NULL);
INSERT OR IGNORE INTO secrets VALUES ('clients', randomblob(16));
)sql";

// 128 random bits in hex: file names nobody can guess or collide with.
std::string NewFileKey() {
  std::random_device random;
  static const char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t v = random();
    for (int j = 0; j < 8; ++j, v >>= 4) key += kHex[v & 15];
  }
  return key;
}

std::string Column(sqlite3_stmt* stmt, int col) {
  const void* data = sqlite3_column_blob(stmt, col);
  int size = sqlite3_column_bytes(stmt, col);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string();
}

void Bind(sqlite3_stmt* stmt, int index, const std::string& bytes) {
  sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

std::uint64_t Little64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

// One database handle with its prepared statements, used by one thread at
// a time.
class SqliteStore::Connection {
 public:
  ~Connection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  using Mode = SqliteStore::OpenMode;

  // store: told of the log's length after each commit, in place of the
  // checkpoints each handle would make itself.
  static std::unique_ptr<Connection> Open(const std::string& path, Mode mode, std::string& error,
                                          SqliteStore* store = nullptr) {
    sqlite3* db = nullptr;
    const bool frozen = mode == Mode::kFrozen;
    const int flags = (frozen ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE) |
                      (mode == Mode::kWrite ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const std::string name = frozen ? "file:" + path + "?immutable=1" : path;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    auto connection = std::unique_ptr<Connection>(new Connection(db));
    if (rc != SQLITE_OK) {
      error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return nullptr;
    }
    // Writers wait for each other rather than fail. Pings and votes reach
    // the disk with the next synced commit: a crash of the server loses
    // none, one of the machine may lose the last few. Uploads sync (Add).
    sqlite3_busy_timeout(db, 10000);
    const char* setUp = mode == Mode::kWrite
                            ? "PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 4194304;"
                            : "PRAGMA locking_mode = EXCLUSIVE;";
    if (store) {
      sqlite3_wal_hook(
          db,
          [](void* to, sqlite3*, const char*, int pages) {
            static_cast<SqliteStore*>(to)->LogGrew(pages);
            return SQLITE_OK;
          },
          store);
    }
    if (!connection->Exec(setUp)) {
      error = sqlite3_errmsg(db);
      return nullptr;
    }
    return connection;
  }

  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }

  // A cached statement, reset and unbound.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
      ServerLog().Line("gallery: %s", sqlite3_errmsg(db_));
      return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
  }

  sqlite3* db() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// A handle borrowed for one call and given back at its end.
class SqliteStore::Lease {
 public:
  explicit Lease(SqliteStore& store) : store_(store), connection_(store.Acquire()) {}
  ~Lease() {
    if (connection_) store_.Release(std::move(connection_));
  }
  Connection* operator->() const { return connection_.get(); }
  explicit operator bool() const { return connection_ != nullptr; }

 private:
  SqliteStore& store_;
  std::unique_ptr<Connection> connection_;
};

SqliteStore::SqliteStore(std::string dir) : dir_(std::move(dir)) {}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  idle_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& dir, std::string& error,
                                               ClientMemory memory) {
  if (dir.empty()) {
    error = "no data folder given";
    return nullptr;
  }
  if (sodium_init() < 0) {
    error = "libsodium could not start";
    return nullptr;
  }
  auto store = std::unique_ptr<SqliteStore>(new SqliteStore(dir));
  store->memory_ = memory;
  if (!plat::CreateDirs(dir + "/gardens")) {
    error = "cannot make " + dir + "/gardens";
    return nullptr;
  }
  // A second server on the folder would sweep the first one's uploads.
  store->lockFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (store->lockFd_ < 0 || ::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error = "another server is using " + dir;
    return nullptr;
  }
  const std::string path = dir + "/gallery.db";
  using Mode = Connection::Mode;
  auto connection = Connection::Open(path, Mode::kWrite, error, store.get());
  auto version = [&]() -> std::optional<int> {
    sqlite3_stmt* stmt = connection ? connection->Prepare("PRAGMA user_version") : nullptr;
    if (!stmt || sqlite3_step(stmt) != SQLITE_ROW) {
      if (connection) error = sqlite3_errmsg(connection->db());
      return std::nullopt;
    }
    const int v = sqlite3_column_int(stmt, 0);
    sqlite3_reset(stmt);
    return v;
  };
  std::optional<int> schema = version();
  // Perhaps only writing fails (a full disk, a read-only mount): read, then.
  for (Mode mode : {Mode::kRead, Mode::kFrozen}) {
    if (schema) break;
    store->mode_ = mode;
    store->readOnly_ = "the database can't be opened for writing: " + error;
    connection.reset();
    connection = Connection::Open(path, mode, error);
    schema = version();
  }
  if (!schema) return nullptr;
  if (*schema > kSchemaVersion) {
    error = "the database was made by a newer server";
    return nullptr;
  }
  if (!store->ReadOnly()) {
    const std::string setUp = std::string("PRAGMA journal_mode = WAL; BEGIN IMMEDIATE;") + kSchema +
                              "PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                              "; COMMIT;";
    std::string why;
    if (!connection->Exec(setUp.c_str())) {
      store->readOnly_ =
          std::string("the database can't be written: ") + sqlite3_errmsg(connection->db());
      connection->Exec("ROLLBACK");
    } else if (!store->SweepPending(*connection)) {
      store->readOnly_ = std::string("uploads cut short by the last stop can't be swept: ") +
                         sqlite3_errmsg(connection->db());
    } else if (!store->ProbeWrites(*connection, why)) {
      store->readOnly_ = why;
    }
  }
  // Only writes need the key.
  if (!store->ReadOnly()) {
    sqlite3_stmt* secret = connection->Prepare("SELECT value FROM secrets WHERE name = 'clients'");
    if (secret && sqlite3_step(secret) == SQLITE_ROW && sqlite3_column_bytes(secret, 0) == 16) {
      const auto* key = static_cast<const unsigned char*>(sqlite3_column_blob(secret, 0));
      std::memcpy(store->clientKey_, key, sizeof store->clientKey_);
    } else {
      store->readOnly_ = "the database has no key for its clients' hashes";
    }
    if (secret) sqlite3_reset(secret);
  }
  // Read-only, the gallery must at least be there to be read.
  sqlite3_stmt* count = connection->Prepare("SELECT COUNT(*) FROM gardens");
  if (!count || sqlite3_step(count) != SQLITE_ROW) {
    error = (store->ReadOnly() ? store->readOnly_ + "; " : std::string()) +
            sqlite3_errmsg(connection->db());
    return nullptr;
  }
  sqlite3_reset(count);
  store->Release(std::move(connection));
  if (!store->ReadOnly())
    store->checkpointer_ = std::thread([s = store.get()] { s->KeepLogSmall(); });
  return store;
}

bool SqliteStore::SweepPending(Connection& connection) {
  // A server stopped between entering an upload and committing its row
  // leaves files that were never acknowledged: those, and only those, go.
  std::vector<std::string> pending;
  sqlite3_stmt* stmt = connection.Prepare("SELECT file_key FROM pending");
  if (!stmt) return false;
  while (sqlite3_step(stmt) == SQLITE_ROW) pending.push_back(Column(stmt, 0));
  sqlite3_reset(stmt);
  std::set<std::string> named;
  stmt = connection.Prepare("SELECT file_key FROM gardens");
  if (!stmt) return false;
  while (sqlite3_step(stmt) == SQLITE_ROW) named.insert(Column(stmt, 0));
  sqlite3_reset(stmt);
  const auto names = plat::ReadDir(dir_ + "/gardens").value_or(std::vector<std::string>());
  for (const std::string& key : pending) {
    if (!IsFileKey(key) || named.count(key)) continue;
    // Its two files and their temporary names.
    for (const std::string& name : names) {
      if (name.compare(0, key.size() + 1, key + ".") == 0)
        plat::DeleteFile(dir_ + "/gardens/" + name);
    }
  }
  if (!pending.empty() && !connection.Exec("DELETE FROM pending")) return false;
  // Anything else no garden names stays: it may be a garden of a newer
  // backup of the database.
  int strangers = 0;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    const std::size_t dot = name.find('.');
    if (std::find(pending.begin(), pending.end(), name.substr(0, dot)) == pending.end() &&
        !named.count(name.substr(0, dot))) {
      ++strangers;
    }
  }
  if (strangers > 0) {
    ServerLog().Line(
        "gallery: %d files in %s/gardens belong to no garden of the database; left "
        "as they are",
        strangers, dir_.c_str());
  }
  return true;
}

// Writes what an upload writes, a file and a row, and takes both back.
bool SqliteStore::ProbeWrites(Connection& connection, std::string& why) {
  const std::string probe = dir_ + "/gardens/write-probe";
  const bool file = plat::WriteFileAtomic(probe, std::string(64 * 1024, 'p'));
  plat::DeleteFile(probe);
  if (!file) {
    why = "no file can be written in " + dir_ + "/gardens";
    return false;
  }
  if (!connection.Exec("BEGIN IMMEDIATE; INSERT INTO pending VALUES ('probe');"
                       " DELETE FROM pending WHERE file_key = 'probe'; COMMIT;")) {
    why = std::string("the database can't be written: ") + sqlite3_errmsg(connection.db());
    connection.Exec("ROLLBACK");
    return false;
  }
  return true;
}

void SqliteStore::KeepLogSmall() {
  std::string error;
  auto connection = Connection::Open(dir_ + "/gallery.db", Connection::Mode::kWrite, error);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || logLong_; });
    if (closing_) return;
    logLong_ = false;
    lock.unlock();
    // Holds the writers back, waits for the readers of the moment, then
    // starts the log afresh: a constant stream of readers never lets the
    // usual checkpoint go back to the log's start.
    {
      std::lock_guard<std::mutex> alone(writing_);
      if (connection &&
          sqlite3_wal_checkpoint_v2(connection->db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                    nullptr) != SQLITE_OK) {
        ServerLog().Line("gallery: checkpoint: %s", sqlite3_errmsg(connection->db()));
      }
    }
    lock.lock();
  }
}

void SqliteStore::LogGrew(int pages) {
  if (pages < kLogCheckpointPages) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    logLong_ = true;
  }
  wake_.notify_all();
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Acquire() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Read-only there is one handle, taken in turns.
    if (mode_ == Connection::Mode::kRead) wake_.wait(lock, [this] { return !idle_.empty(); });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  std::string error;
  auto connection = Connection::Open(dir_ + "/gallery.db", mode_, error, this);
  if (!connection) ServerLog().Line("gallery: %s", error.c_str());
  return connection;
}

void SqliteStore::Release(std::unique_ptr<Connection> connection) {
  // A handle left inside a transaction by a failed call is not reused,
  // unless it is the only one.
  if (!sqlite3_get_autocommit(connection->db()) && (!ReadOnly() || !connection->Exec("ROLLBACK"))) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
  }
  wake_.notify_all();
}

bool SqliteStore::IsFileKey(const std::string& key) {
  return key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string SqliteStore::FileName(const std::string& key, GardenFile which) {
  return key + (which == GardenFile::kSave ? ".sav" : ".jpg");
}

std::string SqliteStore::FilePath(const std::string& key, GardenFile which) const {
  return dir_ + "/gardens/" + FileName(key, which);
}

std::optional<std::int64_t> SqliteStore::Add(const NewGarden& garden) {
  if (ReadOnly()) return std::nullopt;
  const std::string key = NewFileKey();
  const std::string save = FilePath(key, GardenFile::kSave);
  const std::string thumb = FilePath(key, GardenFile::kThumbnail);
  // The key is entered before a file exists, so a stop at any point leaves
  // nothing a start can't tell from a stored garden.
  auto pending = [this, &key](const char* sql) {
    std::lock_guard<std::mutex> alone(writing_);
    Lease db(*this);
    sqlite3_stmt* stmt = db ? db->Prepare(sql) : nullptr;
    if (!stmt) return false;
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    if (!done) ServerLog().Line("gallery: storing a garden failed: %s", sqlite3_errmsg(db->db()));
    return done;
  };
  if (!pending("INSERT INTO pending (file_key) VALUES (?)")) return std::nullopt;
  // Written straight under their names (the key's entry covers a half
  // written one) and synced, each upload its own; their names reach the
  // disk with the folder's sync before the rows that name them (CommitRows).
  std::optional<std::int64_t> id;
  if (plat::WriteFileSynced(save, garden.save) && plat::WriteFileSynced(thumb, garden.thumbnail)) {
    id = CommitRow(garden, key);
  }
  if (!id) {
    plat::DeleteFile(save);
    plat::DeleteFile(thumb);
    pending("DELETE FROM pending WHERE file_key = ?");
  }
  return id;
}

// Uploads that reach this point together share one synced commit: the
// first to come commits every row waiting, the others wait for it.
std::optional<std::int64_t> SqliteStore::CommitRow(const NewGarden& garden,
                                                   const std::string& key) {
  Row mine{&garden, &key, std::nullopt, false};
  std::unique_lock<std::mutex> lock(commitMutex_);
  rows_.push_back(&mine);
  while (!mine.done && committing_) committed_.wait(lock);
  if (mine.done) return mine.id;
  committing_ = true;
  std::vector<Row*> batch;
  batch.swap(rows_);
  lock.unlock();
  CommitRows(batch);
  lock.lock();
  for (Row* row : batch) row->done = true;
  committing_ = false;
  committed_.notify_all();
  return mine.id;
}

void SqliteStore::CommitRows(const std::vector<Row*>& rows) {
  Lease db(*this);
  if (!db) return;
  sqlite3_stmt* insert = db->Prepare(
      "INSERT INTO gardens (name, author, owner, uploaded, file_key) VALUES (?, ?, ?, ?, ?)");
  sqlite3_stmt* leave = db->Prepare("DELETE FROM pending WHERE file_key = ?");
  // An acknowledged upload survives a crash of the machine too: first the
  // names of every file of the batch, in one sync of their folder, then the
  // rows that name them.
  const int folder = ::open((dir_ + "/gardens").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = folder >= 0 && ::fsync(folder) == 0;
  if (folder >= 0) ::close(folder);
  if (!synced) {
    ServerLog().Line("gallery: syncing the gardens' folder failed: %s", std::strerror(errno));
    for (Row* row : rows) row->id.reset();
    return;
  }
  std::lock_guard<std::mutex> alone(writing_);
  bool ok = insert && leave && db->Exec("PRAGMA synchronous = FULL") && db->Exec("BEGIN IMMEDIATE");
  for (Row* row : rows) {
    if (!ok) break;
    Bind(insert, 1, row->garden->name);
    Bind(insert, 2, row->garden->author);
    Bind(insert, 3, row->garden->owner);
    sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
    sqlite3_bind_text(insert, 5, row->key->c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    row->id = sqlite3_last_insert_rowid(db->db());
    sqlite3_bind_text(leave, 1, row->key->c_str(), -1, SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(leave) == SQLITE_DONE;
    sqlite3_reset(leave);
  }
  ok = ok && db->Exec("COMMIT");
  if (!ok) {
    ServerLog().Line("gallery: storing a garden failed: %s", sqlite3_errmsg(db->db()));
    db->Exec("ROLLBACK");
    for (Row* row : rows) row->id.reset();
  }
  db->Exec("PRAGMA synchronous = NORMAL");
}

std::string SqliteStore::ListSql(const PageQuery& query, bool count) {
  std::string where = " WHERE 1";
  if (query.unratedOnly) where += " AND votes = 0";
  if (query.owner) where += " AND owner = ?1";
  if (count) return "SELECT COUNT(*) FROM gardens" + where;
  std::string order;
  switch (query.sort) {
    case SortOrder::kNewest:
      order = " ORDER BY id DESC";
      break;
    case SortOrder::kPopular:
      order = " ORDER BY pings DESC, id DESC";
      break;
    case SortOrder::kBestRated:
      // Unrated gardens all have rating 0: newest first is the same order.
      order =
          query.unratedOnly ? " ORDER BY id DESC" : " ORDER BY rating DESC, votes DESC, id DESC";
      break;
  }
  return "SELECT id, name, author, owner, uploaded, pings, votes, vote_sum FROM gardens" + where +
         order + " LIMIT ?2 OFFSET ?3";
}

std::optional<GalleryPage> SqliteStore::List(const PageQuery& query) {
  Lease db(*this);
  if (!db) return std::nullopt;
  sqlite3_stmt* count = db->Prepare(ListSql(query, true));
  sqlite3_stmt* rows = db->Prepare(ListSql(query, false));
  // Count and rows from one snapshot.
  if (!count || !rows || !db->Exec("BEGIN")) return std::nullopt;
  GalleryPage page;
  bool ok = true;
  if (query.owner) Bind(count, 1, *query.owner);
  if (sqlite3_step(count) == SQLITE_ROW) {
    const std::int64_t gardens = sqlite3_column_int64(count, 0);
    page.pages = static_cast<int>((gardens + kPageSize - 1) / kPageSize);
  } else {
    ok = false;
  }
  sqlite3_reset(count);
  if (ok && query.page >= 1 && query.page <= page.pages) {
    if (query.owner) Bind(rows, 1, *query.owner);
    sqlite3_bind_int(rows, 2, kPageSize);
    sqlite3_bind_int64(rows, 3, static_cast<sqlite3_int64>(query.page - 1) * kPageSize);
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      GardenEntry e;
      e.id = sqlite3_column_int64(rows, 0);
      e.name = Column(rows, 1);
      e.author = Column(rows, 2);
      e.owner = Column(rows, 3);
      e.uploaded = sqlite3_column_int64(rows, 4);
      e.pings = sqlite3_column_int64(rows, 5);
      e.votes = sqlite3_column_int64(rows, 6);
      e.voteSum = sqlite3_column_int64(rows, 7);
      page.entries.push_back(std::move(e));
    }
    ok = rc == SQLITE_DONE;
    sqlite3_reset(rows);
  }
  db->Exec("COMMIT");
  if (!ok) return std::nullopt;
  return page;
}

namespace {

Outcome Failed(sqlite3* db) {
  ServerLog().Line("gallery: %s", sqlite3_errmsg(db));
  return Outcome::kFailed;
}

Outcome Changed(sqlite3* db, int rc) {
  if (rc != SQLITE_DONE) return Failed(db);
  return sqlite3_changes(db) == 1 ? Outcome::kDone : Outcome::kUnknownGarden;
}

}  // namespace

std::int64_t SqliteStore::ClientTag(std::int64_t id, const std::string& client) const {
  // A keyed hash (SipHash-2-4): nobody can steer or undo it without the key.
  const std::string text = std::to_string(id) + " " + client;
  unsigned char tag[crypto_shorthash_BYTES];
  crypto_shorthash(tag, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   clientKey_);
  return static_cast<std::int64_t>(Little64(tag));
}

Outcome SqliteStore::Ping(std::int64_t id, const std::string& client) {
  if (ReadOnly()) return Outcome::kFailed;
  const std::int64_t tag = ClientTag(id, client);
  std::lock_guard<std::mutex> alone(writing_);
  // A span's pairs become the ones before; a full span starts the next early.
  const auto now = std::chrono::steady_clock::now();
  if (now - pingedSince_ >= kPingSpan || 2 * pinged_.size() >= memory_.pingPairs) {
    pingedBefore_.swap(pinged_);
    pinged_.clear();
    if (now - pingedSince_ >= 2 * kPingSpan) pingedBefore_.clear();
    pingedSince_ = now;
  }
  if (pinged_.count(tag) || pingedBefore_.count(tag)) return Outcome::kRepeated;
  Lease db(*this);
  if (!db) return Outcome::kFailed;
  sqlite3_stmt* stmt = db->Prepare("UPDATE gardens SET pings = pings + 1 WHERE id = ?");
  if (!stmt) return Outcome::kFailed;
  sqlite3_bind_int64(stmt, 1, id);
  Outcome outcome = Changed(db->db(), sqlite3_step(stmt));
  sqlite3_reset(stmt);
  if (outcome == Outcome::kDone) pinged_.insert(tag);
  return outcome;
}

Outcome SqliteStore::Vote(std::int64_t id, int vote, const std::string& client) {
  if (ReadOnly()) return Outcome::kFailed;
  const std::int64_t tag = ClientTag(id, client);
  std::lock_guard<std::mutex> alone(writing_);
  Lease db(*this);
  if (!db) return Outcome::kFailed;
  // The client's entry, for a garden there is; none when it has one.
  sqlite3_stmt* enter = db->Prepare(
      "INSERT OR IGNORE INTO voters (garden, tag) SELECT id, ?2 FROM gardens WHERE id = ?1");
  sqlite3_stmt* known = db->Prepare("SELECT 1 FROM gardens WHERE id = ?");
  // The mean is kept beside its sum so that the best-rated order has an index.
  sqlite3_stmt* count = db->Prepare(
      "UPDATE gardens SET votes = votes + 1, vote_sum = vote_sum + ?1,"
      " rating = CAST(vote_sum + ?1 AS REAL) / (votes + 1) WHERE id = ?2");
  sqlite3_stmt* forget = db->Prepare("DELETE FROM voters WHERE seq <= ?");
  if (!enter || !known || !count || !forget) return Outcome::kFailed;
  if (!db->Exec("BEGIN IMMEDIATE")) return Failed(db->db());
  sqlite3_bind_int64(enter, 1, id);
  sqlite3_bind_int64(enter, 2, tag);
  Outcome outcome = Changed(db->db(), sqlite3_step(enter));
  sqlite3_reset(enter);
  const std::int64_t seq = sqlite3_last_insert_rowid(db->db());
  if (outcome == Outcome::kUnknownGarden) {
    sqlite3_bind_int64(known, 1, id);
    const int rc = sqlite3_step(known);
    outcome = rc == SQLITE_ROW    ? Outcome::kRepeated
              : rc == SQLITE_DONE ? Outcome::kUnknownGarden
                                  : Failed(db->db());
    sqlite3_reset(known);
  } else if (outcome == Outcome::kDone) {
    sqlite3_bind_int(count, 1, vote);
    sqlite3_bind_int64(count, 2, id);
    outcome = Changed(db->db(), sqlite3_step(count));
    sqlite3_reset(count);
    // The oldest entries go, so that a flood from many addresses takes no
    // more room than memory_.voters of them.
    if (outcome == Outcome::kDone && seq > memory_.voters) {
      sqlite3_bind_int64(forget, 1, seq - memory_.voters);
      const int rc = sqlite3_step(forget);
      if (rc != SQLITE_DONE) outcome = Changed(db->db(), rc);
      sqlite3_reset(forget);
    }
  }
  if (outcome != Outcome::kFailed && !db->Exec("COMMIT")) outcome = Failed(db->db());
  if (outcome == Outcome::kFailed) db->Exec("ROLLBACK");
  return outcome;
}

std::optional<std::string> SqliteStore::ReadFile(std::int64_t id, GardenFile which) {
  std::string key;
  {
    Lease db(*this);
    if (!db) return std::nullopt;
    sqlite3_stmt* stmt = db->Prepare("SELECT file_key FROM gardens WHERE id = ?");
    if (!stmt) return std::nullopt;
    sqlite3_bind_int64(stmt, 1, id);
    if (sqlite3_step(stmt) == SQLITE_ROW) key = Column(stmt, 0);
    sqlite3_reset(stmt);
  }
  if (key.empty()) return std::nullopt;
  return plat::ReadWholeFile(FilePath(key, which));
}

std::optional<std::int64_t> SqliteStore::Count() {
  Lease db(*this);
  if (!db) return std::nullopt;
  sqlite3_stmt* stmt = db->Prepare("SELECT COUNT(*) FROM gardens");
  if (!stmt) return std::nullopt;
  std::optional<std::int64_t> count;
  if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return count;
}

}  // namespace gallery
