#include "server/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/files.h"

namespace gallery {
namespace {

constexpr int kSchemaVersion = 1;
constexpr std::size_t kMaxIdle = 64;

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
CREATE INDEX IF NOT EXISTS gardens_by_owner ON gardens (owner, id);
CREATE INDEX IF NOT EXISTS gardens_by_pings ON gardens (pings, id);
CREATE INDEX IF NOT EXISTS gardens_by_rating ON gardens (rating, votes, id);
CREATE INDEX IF NOT EXISTS gardens_by_votes ON gardens (votes, id);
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

}  // namespace

// One database handle with its prepared statements, used by one thread at
// a time.
class SqliteStore::Connection {
 public:
  ~Connection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  static std::unique_ptr<Connection> Open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto connection = std::unique_ptr<Connection>(new Connection(db));
    if (rc != SQLITE_OK) {
      error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return nullptr;
    }
    // Writers wait for each other rather than fail. Pings and votes reach
    // the disk with the next synced commit: a crash of the server loses
    // none, one of the machine may lose the last few. Uploads sync (Add).
    sqlite3_busy_timeout(db, 10000);
    if (!connection->Exec("PRAGMA synchronous = NORMAL;")) {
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
      std::fprintf(stderr, "gallery: %s\n", sqlite3_errmsg(db_));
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
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "no data folder given";
    return nullptr;
  }
  auto store = std::unique_ptr<SqliteStore>(new SqliteStore(dir));
  if (!plat::CreateDirs(dir + "/gardens")) {
    error = "cannot make " + dir + "/gardens";
    return nullptr;
  }
  // Files half written when the server last stopped were never acknowledged.
  if (auto names = plat::ReadDir(dir + "/gardens")) {
    for (const std::string& name : *names) {
      if (name.find(".tmp") != std::string::npos) plat::DeleteFile(dir + "/gardens/" + name);
    }
  }
  auto connection = Connection::Open(dir + "/gallery.db", error);
  if (!connection) return nullptr;
  sqlite3_stmt* version = connection->Prepare("PRAGMA user_version");
  if (!version || sqlite3_step(version) != SQLITE_ROW) {
    error = sqlite3_errmsg(connection->db());
    return nullptr;
  }
  if (sqlite3_column_int(version, 0) > kSchemaVersion) {
    error = "the database was made by a newer server";
    return nullptr;
  }
  sqlite3_reset(version);
  const std::string setUp = std::string("PRAGMA journal_mode = WAL; BEGIN IMMEDIATE;") + kSchema +
                            "PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
  if (!connection->Exec(setUp.c_str())) {
    error = sqlite3_errmsg(connection->db());
    return nullptr;
  }
  store->SweepOrphans(*connection);
  store->Release(std::move(connection));
  return store;
}

void SqliteStore::SweepOrphans(Connection& connection) {
  // A server stopped between writing a garden's files and its row leaves
  // files nothing names. Old ones only: a file just written may be another
  // server's upload on its way into the same store.
  std::set<std::string> keys;
  sqlite3_stmt* stmt = connection.Prepare("SELECT file_key FROM gardens");
  if (!stmt) return;
  while (sqlite3_step(stmt) == SQLITE_ROW) keys.insert(Column(stmt, 0));
  sqlite3_reset(stmt);
  const auto names = plat::ReadDir(dir_ + "/gardens");
  if (!names) return;
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : *names) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = name.substr(dot);
    if ((ext != ".sav" && ext != ".jpg") || keys.count(name.substr(0, dot))) continue;
    const std::string path = dir_ + "/gardens/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && now - st.st_mtime >= 60) plat::DeleteFile(path);
  }
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Acquire() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  std::string error;
  auto connection = Connection::Open(dir_ + "/gallery.db", error);
  if (!connection) std::fprintf(stderr, "gallery: %s\n", error.c_str());
  return connection;
}

void SqliteStore::Release(std::unique_ptr<Connection> connection) {
  // A handle left inside a transaction by a failed call is not reused.
  if (!sqlite3_get_autocommit(connection->db())) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (idle_.size() < kMaxIdle) idle_.push_back(std::move(connection));
}

std::string SqliteStore::FilePath(const std::string& key, GardenFile which) const {
  return dir_ + "/gardens/" + key + (which == GardenFile::kSave ? ".sav" : ".jpg");
}

std::optional<std::int64_t> SqliteStore::Add(const NewGarden& garden) {
  // The files reach the disk first: a row never names a missing file.
  const std::string key = NewFileKey();
  const std::string save = FilePath(key, GardenFile::kSave);
  const std::string thumb = FilePath(key, GardenFile::kThumbnail);
  auto dropFiles = [&] {
    plat::DeleteFile(save);
    plat::DeleteFile(thumb);
  };
  if (!plat::WriteFileAtomic(save, garden.save) ||
      !plat::WriteFileAtomic(thumb, garden.thumbnail)) {
    dropFiles();
    return std::nullopt;
  }
  Lease db(*this);
  if (!db) {
    dropFiles();
    return std::nullopt;
  }
  sqlite3_stmt* insert = db->Prepare(
      "INSERT INTO gardens (name, author, owner, uploaded, file_key) VALUES (?, ?, ?, ?, ?)");
  // An acknowledged upload survives a crash of the machine too.
  bool ok = insert && db->Exec("PRAGMA synchronous = FULL") && db->Exec("BEGIN IMMEDIATE");
  if (ok) {
    Bind(insert, 1, garden.name);
    Bind(insert, 2, garden.author);
    Bind(insert, 3, garden.owner);
    sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
    sqlite3_bind_text(insert, 5, key.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  const std::int64_t id = sqlite3_last_insert_rowid(db->db());
  ok = ok && db->Exec("COMMIT");
  if (!ok) {
    std::fprintf(stderr, "gallery: storing a garden failed: %s\n", sqlite3_errmsg(db->db()));
    db->Exec("ROLLBACK");
  }
  db->Exec("PRAGMA synchronous = NORMAL");
  if (ok) return id;
  dropFiles();
  return std::nullopt;
}

std::optional<GalleryPage> SqliteStore::List(const PageQuery& query) {
  std::string where = " WHERE 1";
  if (query.unratedOnly) where += " AND votes = 0";
  if (query.owner) where += " AND owner = ?1";
  std::string order;
  switch (query.sort) {
    case SortOrder::kNewest:
      order = " ORDER BY id DESC";
      break;
    case SortOrder::kPopular:
      order = " ORDER BY pings DESC, id DESC";
      break;
    case SortOrder::kBestRated:
      order = " ORDER BY rating DESC, votes DESC, id DESC";
      break;
  }
  Lease db(*this);
  if (!db) return std::nullopt;
  sqlite3_stmt* count = db->Prepare("SELECT COUNT(*) FROM gardens" + where);
  sqlite3_stmt* rows =
      db->Prepare("SELECT id, name, author, owner, uploaded, pings, votes, vote_sum FROM gardens" +
                  where + order + " LIMIT ?2 OFFSET ?3");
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

Outcome Changed(sqlite3* db, int rc) {
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "gallery: %s\n", sqlite3_errmsg(db));
    return Outcome::kFailed;
  }
  return sqlite3_changes(db) == 1 ? Outcome::kDone : Outcome::kUnknownGarden;
}

}  // namespace

Outcome SqliteStore::Ping(std::int64_t id) {
  Lease db(*this);
  if (!db) return Outcome::kFailed;
  sqlite3_stmt* stmt = db->Prepare("UPDATE gardens SET pings = pings + 1 WHERE id = ?");
  if (!stmt) return Outcome::kFailed;
  sqlite3_bind_int64(stmt, 1, id);
  Outcome outcome = Changed(db->db(), sqlite3_step(stmt));
  sqlite3_reset(stmt);
  return outcome;
}

Outcome SqliteStore::Vote(std::int64_t id, int vote) {
  Lease db(*this);
  if (!db) return Outcome::kFailed;
  // The mean is kept beside its sum so that the best-rated order has an index.
  sqlite3_stmt* stmt = db->Prepare(
      "UPDATE gardens SET votes = votes + 1, vote_sum = vote_sum + ?1,"
      " rating = CAST(vote_sum + ?1 AS REAL) / (votes + 1) WHERE id = ?2");
  if (!stmt) return Outcome::kFailed;
  sqlite3_bind_int(stmt, 1, vote);
  sqlite3_bind_int64(stmt, 2, id);
  Outcome outcome = Changed(db->db(), sqlite3_step(stmt));
  sqlite3_reset(stmt);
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
