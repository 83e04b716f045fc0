// The gallery kept in one folder: an SQLite database (WAL, every commit
// synced) with the gardens' files beside it, under random names that the
// database hands out.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/gallery_store.h"

struct sqlite3;

namespace gallery {

class SqliteStore : public GalleryStore {
 public:
  // Makes the folder, the database and its tables when missing. nullptr,
  // with the reason in error, when the folder or the database can't be used.
  static std::unique_ptr<SqliteStore> Open(const std::string& dir, std::string& error);
  ~SqliteStore() override;

  std::optional<std::int64_t> Add(const NewGarden& garden) override;
  std::optional<GalleryPage> List(const PageQuery& query) override;
  Outcome Ping(std::int64_t id) override;
  Outcome Vote(std::int64_t id, int vote) override;
  std::optional<std::string> ReadFile(std::int64_t id, GardenFile which) override;
  std::optional<std::int64_t> Count() override;

 private:
  class Connection;
  class Lease;

  explicit SqliteStore(std::string dir);
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);
  void SweepOrphans(Connection& connection);
  std::string FilePath(const std::string& key, GardenFile which) const;

  std::string dir_;
  std::mutex mutex_;
  // Handles not in use; each thread takes one for the length of a call.
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace gallery
