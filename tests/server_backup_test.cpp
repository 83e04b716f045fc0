// Backups of the gallery's folder, taken while the server serves it.
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "server_fixture.h"

namespace {

using namespace servertest;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every entry under a folder by its path within it: a file's bytes, "/"
// for a folder.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    entries[fs::relative(it->path(), dir).string()] =
        it->is_directory() ? "/" : plat::ReadWholeFile(it->path().string()).value_or("?");
  }
  return entries;
}

// What the check of a database file says: "ok" when it is whole.
std::string Integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
      verdict.clear();
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        verdict += (verdict.empty() ? "" : "; ") +
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return verdict;
}

// One number a query on a database file gives.
std::int64_t Number(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::int64_t value = -1;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3_close(db);
}

// The gardens of a database file: each name's file key and id.
struct Stored {
  std::string key;
  std::int64_t id = 0;
};
std::map<std::string, Stored> GardensIn(const std::string& path) {
  std::map<std::string, Stored> gardens;
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT name, file_key, id FROM gardens", -1, &stmt, nullptr) ==
          SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* name = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      gardens[std::string(name, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)))] = {
          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
          sqlite3_column_int64(stmt, 2)};
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return gardens;
}

// The server program run to its end: its status and all it printed.
struct Ran {
  int status = -1;
  std::string output;
};
Ran Program(const std::string& args) {
  Ran run;
  FILE* pipe = ::popen((std::string(FLORAVIA_GALLERY_BIN) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A server started on a backup: its first page names newest, and it hands
// out newest's garden file.
void ExpectServes(const std::string& dir, const std::string& newest, const std::string& save) {
  std::string error;
  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  EXPECT_FALSE(store->ReadOnly()) << store->ReadOnlyReason();
  gallery::GalleryServer server(*store, {});
  ASSERT_TRUE(server.Bind(error)) << error;
  std::thread serving([&server] { server.Serve(); });
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  const auto page = plat::HttpGet(host + gallery::kListPath + "?page=1&sort=date&rated=1&csum=0");
  EXPECT_EQ(page.status, 200);
  const std::vector<std::string> lines = Lines(page.body);
  ASSERT_GE(lines.size(), 2u) << page.body;
  const std::vector<std::string> first = Pieces(lines[1]);
  ASSERT_GE(first.size(), 8u) << lines[1];
  EXPECT_EQ(first[1], newest);
  const auto file = plat::HttpGet(host + gallery::kFilesPath + first[7] + ".sav");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, save);
  server.Stop();
  serving.join();
}

using ServerBackupTest = ServerFixture;

// Uploads, pings and votes flood the server while backups are taken; each
// backup holds every garden acknowledged before it began, with its files,
// and nothing half stored, and a server started on it serves it.
TEST_F(ServerBackupTest, BackupsTakenUnderAFloodAreWhole) {
  Start();
  struct Sent {
    std::string name;
    std::string save;
  };
  std::mutex mutex;
  std::vector<Sent> acknowledged;
  // Some hundreds of gardens to begin with, stored several at once.
  constexpr int kSeeds = 240;
  {
    std::vector<std::thread> seeders;
    for (int t = 0; t < 8; ++t) {
      seeders.emplace_back([&, t] {
        for (int i = t; i < kSeeds; i += 8) {
          Sent seed{"Seed " + std::to_string(i), GardenFile("Seed " + std::to_string(i))};
          if (!store->Add({seed.name, "Ann", kPlayerId, seed.save, Thumbnail()})) return;
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(std::move(seed));
        }
      });
    }
    for (auto& t : seeders) t.join();
  }
  ASSERT_EQ(Gardens(), kSeeds);

  std::atomic<bool> stop{false};
  std::atomic<int> counted{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> flood;
  testing::internal::CaptureStderr();  // a line for each upload stored
  for (int t = 0; t < 3; ++t) {
    flood.emplace_back([&, t] {
      const std::string from = "127.0.2." + std::to_string(1 + t);
      for (int i = 0; !stop; ++i) {
        Upload upload;
        upload.name = "Flood " + std::to_string(t) + "-" + std::to_string(i);
        upload.save = GardenFile(upload.name, "gfx/backgrounds/park", "2",
                                 std::vector<std::string>(1 + i % 200, "5?300?400"));
        if (StatusOf(Exchange(Port(), UploadBytes(upload), 30000, from.c_str())) != 200) {
          ++failed;
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex);
        acknowledged.push_back({upload.name, upload.save});
      }
    });
  }
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; !stop; ++i) {
        const std::string id = std::to_string(1 + random() % kSeeds);
        const std::string path = i % 2 ? std::string(gallery::kPingPath) + "?id=" + id
                                       : std::string(gallery::kRatePath) + "?id=" + id +
                                             "&vote=" + std::to_string(1 + random() % 5);
        const std::string from =
            "127.0.1" + std::to_string(random() % 10) + "." + std::to_string(1 + random() % 250);
        if (StatusOf(Exchange(Port(), "GET " + path + " HTTP/1.0\r\n\r\n", 30000, from.c_str())) ==
            200) {
          ++counted;
        } else {
          ++failed;
        }
      }
    });
  }

  struct Taken {
    std::string dest;
    std::vector<Sent> before;  // acknowledged before it began
    bool ok = false;
    std::string error;
    gallery::BackupFigures figures;
    double seconds = 0;
  };
  auto sentSoFar = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return acknowledged.size();
  };
  std::vector<Taken> taken(6);
  for (Taken& backup : taken) {
    // The flood goes on for a while before each.
    const auto since = Clock::now();
    const std::size_t sent = sentSoFar();
    const int was = counted;
    while (Clock::now() < since + std::chrono::seconds(5) &&
           (Clock::now() < since + std::chrono::milliseconds(200) || sentSoFar() < sent + 10 ||
            counted < was + 150)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    backup.dest = testsupport::MakeTempDir() + "backup";
    {
      std::lock_guard<std::mutex> lock(mutex);
      backup.before = acknowledged;
    }
    const auto start = Clock::now();
    backup.ok = gallery::SqliteStore::Backup(dataDir, backup.dest, backup.figures, backup.error);
    backup.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  stop = true;
  for (auto& t : flood) t.join();
  testing::internal::GetCapturedStderr();
  // The server went on answering all the while.
  EXPECT_EQ(failed, 0);
  EXPECT_GT(counted, 0);

  for (std::size_t b = 0; b < taken.size(); ++b) {
    const Taken& backup = taken[b];
    SCOPED_TRACE("backup " + std::to_string(b + 1));
    ASSERT_TRUE(backup.ok) << backup.error;
    EXPECT_LT(backup.seconds, 60);
    const std::string db = backup.dest + "/gallery.db";
    EXPECT_EQ(Integrity(db), "ok");
    const auto gardens = GardensIn(db);
    EXPECT_EQ(backup.figures.gardens, static_cast<std::int64_t>(gardens.size()));
    EXPECT_GE(gardens.size(), backup.before.size());
    // Each garden of it has its two files whole, and nothing else is there.
    std::map<std::string, std::string> files = {{"gallery.db", ""}, {"gardens", "/"}};
    const std::pair<const std::string, Stored>* newest = nullptr;
    for (const auto& garden : gardens) {
      for (const char* ext : {".sav", ".jpg"}) {
        const std::string file = "gardens/" + garden.second.key + ext;
        files[file] = plat::ReadWholeFile(dataDir + "/" + file).value_or("lacking in the folder");
      }
      if (!newest || garden.second.id > newest->second.id) newest = &garden;
    }
    auto copied = Contents(backup.dest);
    copied["gallery.db"] = "";
    EXPECT_EQ(copied.size(), files.size());
    EXPECT_TRUE(copied == files) << "a file differs, lacks or is too many";
    for (const Sent& sent : backup.before) {
      const auto garden = gardens.find(sent.name);
      ASSERT_TRUE(garden != gardens.end()) << sent.name << " was acknowledged before the backup";
      EXPECT_EQ(copied["gardens/" + garden->second.key + ".sav"], sent.save) << sent.name;
    }
    ASSERT_TRUE(newest);
    ExpectServes(backup.dest, newest->first, files["gardens/" + newest->second.key + ".sav"]);
  }
}

// The program beside a server that serves the folder: its lock stops
// neither.
TEST_F(ServerBackupTest, TheProgramBacksUpBesideTheServer) {
  Start();
  ASSERT_EQ(Send(Upload()), 200);
  Upload birch;
  birch.name = "Birch";
  birch.save = GardenFile("Birch");
  ASSERT_EQ(Send(birch), 200);
  const std::string dest = testsupport::MakeTempDir() + "backup";

  const Ran run = Program("--data " + dataDir + " --backup " + dest);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("2 gardens"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 files"), std::string::npos) << run.output;
  EXPECT_EQ(Send(Upload()), 200);
  EXPECT_EQ(Gardens(), 3);
  Stop();
  ExpectServes(dest, "Birch", birch.save);
}

// Pings, votes, an upload cut short and files no garden names: the copy
// holds the gardens with their counts and files, and nothing more.
TEST(ServerBackup, CopiesTheGardensWithTheirFilesAndNothingElse) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  const std::string dest = testsupport::MakeTempDir() + "backup";
  std::string error;
  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
  ASSERT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
  ASSERT_EQ(store->Vote(1, 4, "198.51.100.1"), gallery::Outcome::kDone);
  ASSERT_EQ(store->Ping(2, "198.51.100.1"), gallery::Outcome::kDone);
  const std::string cut = "0123456789abcdef0123456789abcdef";
  Exec(dir + "/gallery.db", "INSERT INTO pending VALUES ('" + cut + "')");
  ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/" + cut + ".sav", "half"));
  ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/notes.txt", "mine"));

  gallery::BackupFigures figures;
  ASSERT_TRUE(gallery::SqliteStore::Backup(dir, dest, figures, error)) << error;
  EXPECT_EQ(figures.gardens, 2);
  EXPECT_EQ(figures.files, 4);
  EXPECT_EQ(figures.fileBytes,
            static_cast<std::int64_t>(GardenFile("Apple").size() + GardenFile("Birch").size() +
                                      2 * Thumbnail().size()));
  EXPECT_GT(figures.databaseBytes, 0);
  std::set<std::string> names;
  for (const auto& [name, bytes] : Contents(dest)) names.insert(name);
  std::set<std::string> expected = {"gallery.db", "gardens"};
  for (const auto& [name, stored] : GardensIn(dir + "/gallery.db")) {
    expected.insert("gardens/" + stored.key + ".sav");
    expected.insert("gardens/" + stored.key + ".jpg");
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Number(dest + "/gallery.db", "SELECT COUNT(*) FROM pending"), 0);
  EXPECT_EQ(Number(dest + "/gallery.db", "SELECT COUNT(*) FROM voters"), 1);

  store.reset();
  store = gallery::SqliteStore::Open(dest, error);
  ASSERT_TRUE(store) << error;
  const auto page = store->List({});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->entries.size(), 2u);
  EXPECT_EQ(page->entries[0].pings, 1);
  EXPECT_EQ(page->entries[1].voteSum, 4);
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kSave), GardenFile("Apple"));
  EXPECT_EQ(store->ReadFile(2, gallery::GardenFile::kThumbnail), Thumbnail());
  // The voter is still known there.
  EXPECT_EQ(store->Vote(1, 5, "198.51.100.1"), gallery::Outcome::kRepeated);
}

// What can't give a whole copy is refused with the reason, and leaves the
// data folder and the destination as they were.
TEST(ServerBackup, RefusesWhatItCannotCopyWhole) {
  // Taken as a server that was killed leaves it: the gardens are in the
  // database's log yet, which no backup may fold into the database.
  const std::string base = testsupport::MakeTempDir() + "gallery";
  std::string error;
  std::string birchThumb;
  {
    const std::string live = testsupport::MakeTempDir() + "live";
    auto store = gallery::SqliteStore::Open(live, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
    ASSERT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
    fs::create_directory(base);
    for (const char* name : {"gallery.db", "gallery.db-wal", "gardens"}) {
      fs::copy(live + "/" + name, base + "/" + name, fs::copy_options::recursive);
    }
    ASSERT_GT(fs::file_size(base + "/gallery.db-wal"), 0u);
    birchThumb = "gardens/" + GardensIn(live + "/gallery.db")["Birch"].key + ".jpg";
  }
  // The log's index is SQLite's to make again: all else stays as it was.
  const auto data = [](const std::string& dir) {
    auto files = Contents(dir);
    files.erase("gallery.db-shm");
    return files;
  };
  struct Case {
    const char* what;
    // Changes the gallery's copy dir and the destination dest, or names others.
    std::function<void(std::string& dir, std::string& dest)> prepare;
    std::string more;  // further options
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"the destination holds a file",
       [](std::string&, std::string& dest) {
         plat::CreateDir(dest);
         plat::WriteWholeFile(dest + "/notes.txt", "mine");
       },
       "", 1, "is not empty"},
      {"the destination is a file",
       [](std::string&, std::string& dest) { plat::WriteWholeFile(dest, "mine"); }, "", 1,
       "is a file"},
      {"the destination's folder is missing",
       [](std::string&, std::string& dest) { dest += "/deeper/backup"; }, "", 1, "cannot make"},
      {"no data folder", [](std::string& dir, std::string&) { dir += "-none"; }, "", 1,
       "is no folder"},
      {"an empty data folder",
       [](std::string& dir, std::string&) {
         dir += "-empty";
         plat::CreateDir(dir);
       },
       "", 1, "holds no gallery"},
      {"gallery.db is no database",
       [](std::string& dir, std::string&) {
         plat::DeleteFile(dir + "/gallery.db-wal");
         plat::WriteWholeFile(dir + "/gallery.db", std::string(8192, 'x'));
       },
       "", 1, "not a database"},
      {"a database of something else",
       [](std::string& dir, std::string&) {
         plat::DeleteFile(dir + "/gallery.db");
         plat::DeleteFile(dir + "/gallery.db-wal");
         Exec(dir + "/gallery.db", "CREATE TABLE notes (text)");
       },
       "", 1, "holds no gallery"},
      {"a garden lacks its thumbnail",
       [&](std::string& dir, std::string&) { plat::DeleteFile(dir + "/" + birchThumb); }, "", 1,
       "the files of 1 garden"},
      {"a port too", [](std::string&, std::string&) {}, "--port 8080", 2,
       "--backup takes --data and nothing else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string scratch = testsupport::MakeTempDir();
    std::string dir = scratch + "gallery";
    std::string dest = scratch + "backup";
    fs::copy(base, dir, fs::copy_options::recursive);
    c.prepare(dir, dest);
    const auto dirBefore = data(dir);
    const auto destBefore = Contents(dest);
    const bool destThere = fs::exists(dest);

    const Ran run = Program("--data " + dir + " --backup " + dest + " " + c.more);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_TRUE(data(dir) == dirBefore) << "the data folder changed";
    EXPECT_EQ(fs::exists(dest), destThere);
    EXPECT_TRUE(Contents(dest) == destBefore) << "the destination changed";
  }
  const Ran lone = Program("--backup " + testsupport::MakeTempDir() + "backup");
  EXPECT_EQ(lone.status, 2);
  EXPECT_NE(lone.output.find("--backup takes --data"), std::string::npos) << lone.output;
}

// A disk of its own, 4 MiB of memory, mounted for the test.
struct ServerBackupDiskTest : testing::Test {
  std::string disk;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    disk = testsupport::MakeTempDir() + "disk";
    ASSERT_TRUE(plat::CreateDirs(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0) {
      // Root in a container may have no right to mount.
      if (errno == EPERM) GTEST_SKIP() << "no right to mount a small disk";
      FAIL() << std::strerror(errno);
    }
  }
  void TearDown() override {
    if (!disk.empty()) ::umount2(disk.c_str(), MNT_DETACH);
  }
};

// A backup that doesn't fit leaves nothing on the disk that looks like one.
TEST_F(ServerBackupDiskTest, AFullDiskLeavesNoHalfBackup) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    for (int i = 0; i < 24; ++i) {
      ASSERT_TRUE(store->Add({"Big", "Ann", kPlayerId, std::string(250000, 'g'), Thumbnail()}));
    }
  }
  const auto before = Contents(dir);
  const Ran run = Program("--data " + dir + " --backup " + disk + "/backup");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(std::strerror(ENOSPC)), std::string::npos) << run.output;
  EXPECT_TRUE(Contents(disk).empty());
  EXPECT_TRUE(Contents(dir) == before);
}

// A folder nobody can write, as on a read-only mount, is copied all the
// same; but not when its database's log can't be read, which a copy of the
// database file alone would miss.
TEST_F(ServerBackupDiskTest, AReadOnlyFolderIsCopiedWithItsLog) {
  const std::string dir = disk + "/gallery";
  const std::string unread = disk + "/unread";
  std::string error;
  ASSERT_TRUE(gallery::SqliteStore::Open(dir, error)) << error;  // the tables, in the file
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
    // Apple is in the log yet, whose index (-shm) stays behind.
    fs::create_directory(unread);
    for (const char* name : {"gallery.db", "gallery.db-wal", "gardens"}) {
      fs::copy(dir + "/" + name, unread + "/" + name, fs::copy_options::recursive);
    }
    ASSERT_GT(fs::file_size(unread + "/gallery.db-wal"), 0u);
  }
  ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);

  const std::string dest = testsupport::MakeTempDir() + "backup";
  gallery::BackupFigures figures;
  ASSERT_TRUE(gallery::SqliteStore::Backup(dir, dest, figures, error)) << error;
  EXPECT_EQ(figures.gardens, 1);
  ExpectServes(dest, "Apple", GardenFile("Apple"));

  const std::string refused = testsupport::MakeTempDir() + "backup";
  EXPECT_FALSE(gallery::SqliteStore::Backup(unread, refused, figures, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(refused));
}

}  // namespace
