/*
 * Exercises the plat file layer on a real temporary folder: line reading and writing, whole-file
 * and atomic writes, sweeping stale temporary files, folder creation, listing, type checks,
 * deletion and renaming, plus home, executable and working-folder lookups. FilesTest gives each
 * test a fresh folder from mkdtemp in SetUp and removes it with all its contents in TearDown, so
 * no test sees another's files. Line tests run on in-memory text through ReadLineFrom and
 * LineReader.
 */
#include "platform/files.h"

#include <dirent.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X's in place, so the template must be a writable array, not a
    // string literal.
    char tmpl[] = "/tmp/floravia_files_XXXXXX";
    // An ASSERT in SetUp stops the test before it can run with an empty dir_.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Reads until pos reaches the end, so a final line ending adds no empty line: "a\r\nb\r\n" yields
// two lines, not three.
std::vector<std::string> AllLines(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < data.size()) lines.push_back(plat::ReadLineFrom(data, pos));
  return lines;
}

TEST(ReadLine, CrDroppedAnywhereLfNulAndEndEndALine) {
  using namespace std::string_literals;
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\n", {"ab"}},     // a lone CR joins, never ends
      {"x\ry\rz", {"xyz"}},     // CR-only file: one line
      {"a\0b\n"s, {"a", "b"}},  // NUL ends a line like LF
      {"\n\n", {"", ""}},       // empty lines stay
      {"\r\n", {""}},
      {"k=v=w\r\n", {"k=v=w"}},
      {"\xe9t\xe9\xff\n", {"\xe9t\xe9\xff"}},  // 8-bit bytes pass unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(AllLines(c.data), c.lines);
  }
}

// Reads at the end keep returning "" with pos left at size, so "" can't signal the end, because an
// empty line also reads as "".
TEST(ReadLine, ReadingAtTheEndGivesEmptyText) {
  std::string data = "only";
  std::size_t pos = 0;
  EXPECT_EQ(plat::ReadLineFrom(data, pos), "only");
  EXPECT_EQ(plat::ReadLineFrom(data, pos), "");
  EXPECT_EQ(plat::ReadLineFrom(data, pos), "");
  EXPECT_EQ(pos, data.size());

  plat::LineReader reader("a\n");
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "a");
  // Eof becomes true once the last line and its LF are consumed, before any read returns "".
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "");
}

// WriteLine ends every line with CRLF, empty ones too, and reading back drops the CR, so text with
// 8-bit bytes survives the round trip.
TEST_F(FilesTest, LinesWrittenWithCrLfReadBackUnchanged) {
  plat::LineWriter writer;
  writer.WriteLine("fullScreen=1");
  writer.WriteLine("");
  writer.WriteLine("userName=\xc4\xe4\x80");
  EXPECT_EQ(writer.Text(), "fullScreen=1\r\n\r\nuserName=\xc4\xe4\x80\r\n");

  std::string path = dir_ + "/options.ini";
  ASSERT_TRUE(plat::WriteWholeFile(path, writer.Text()));
  auto reader = plat::LineReader::Open(path);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(reader->ReadLine(), "fullScreen=1");
  EXPECT_EQ(reader->ReadLine(), "");
  EXPECT_EQ(reader->ReadLine(), "userName=\xc4\xe4\x80");
  EXPECT_TRUE(reader->Eof());

  EXPECT_FALSE(plat::LineReader::Open(dir_ + "/missing").has_value());
  // Open fails both for a missing path and for a folder.
  EXPECT_FALSE(plat::LineReader::Open(dir_).has_value());  // a folder is no file
}

TEST_F(FilesTest, WholeFilesKeepEveryByteAndReplaceLongerContent) {
  std::string bytes;
  // All 256 byte values, NUL and CR included, so any text-mode translation or cut at NUL would
  // show.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  std::string path = dir_ + "/temp";
  // Writing 512 bytes and then 256 checks that the second write truncates instead of overwriting
  // in place.
  ASSERT_TRUE(plat::WriteWholeFile(path, bytes + bytes));
  ASSERT_TRUE(plat::WriteWholeFile(path, bytes));
  EXPECT_EQ(plat::ReadWholeFile(path), bytes);  // nothing of the longer file left

  // An empty write leaves a file of zero bytes (the online marker).
  ASSERT_TRUE(plat::WriteWholeFile(path, ""));
  EXPECT_EQ(plat::ReadWholeFile(path), "");
  EXPECT_EQ(plat::FileType(path), plat::kFileRegular);

  EXPECT_FALSE(plat::ReadWholeFile(dir_ + "/missing").has_value());
  // A missing parent folder makes the write fail; parents are not created.
  EXPECT_FALSE(plat::WriteWholeFile(dir_ + "/no/such/file", "x"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  std::string path = dir_ + "/save1.sav";
  ASSERT_TRUE(plat::WriteWholeFile(path, "old content, longer than the new"));
  ASSERT_TRUE(plat::WriteFileAtomic(path, "new"));
  EXPECT_EQ(plat::ReadWholeFile(path), "new");

  // A rename that can't happen (a folder in the way) fails and cleans up.
  std::string blocked = dir_ + "/blocked";
  ASSERT_TRUE(plat::CreateDir(blocked));
  ASSERT_TRUE(plat::WriteWholeFile(blocked + "/inside", "x"));
  // A rename onto a non-empty folder fails and leaves the folder as it was.
  EXPECT_FALSE(plat::WriteFileAtomic(blocked, "data"));
  EXPECT_EQ(plat::FileType(blocked), plat::kFileFolder);

  // Sorted because ReadDir keeps the system order; only the two names and the dot entries may
  // remain, so neither write left a temporary file.
  auto names = plat::ReadDir(dir_);
  ASSERT_TRUE(names.has_value());
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{".", "..", "blocked", "save1.sav"}));
}

TEST_F(FilesTest, AtomicWritePassesOverTemporaryNamesLeftByAKilledRun) {
  // A run killed mid-save under the same process id left these behind.
  const std::string path = dir_ + "/save1.sav";
  // Recreates the temporary names path + ".tmp" + pid + "_" + counter for counters 0 to 49; the
  // save must pick another name and leave these untouched.
  const std::string stem = path + ".tmp" + std::to_string(::getpid()) + "_";
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(plat::WriteWholeFile(stem + std::to_string(n), "old"));
  ASSERT_TRUE(plat::WriteFileAtomic(path, "new"));
  EXPECT_EQ(plat::ReadWholeFile(path), "new");
  EXPECT_EQ(plat::ReadWholeFile(stem + "0"), "old");
}

// By these cases, a temporary-named file 61 s old is removed and one 5 s old is kept, so the
// cut-off lies between those ages; other names and folders stay at any age.
TEST_F(FilesTest, StaleTemporaryFilesAreRemovedAndNothingElse) {
  struct Case {
    const char* name;
    int ageSeconds;
    bool folder;
    bool kept;
  } cases[] = {
      {"save1.sav.tmp4242_0", 3600, false, false},  // a save killed an hour ago
      {"save2.png.tmp", 61, false, false},
      {"options.ini.tmp7_3", 5, false, true},  // maybe another copy writing now
      {"save1.sav", 3600, false, true},
      {"temp", 3600, false, true},
      {"old.tmp", 3600, true, true},  // folders stay
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    if (c.folder) {
      ASSERT_TRUE(plat::CreateDir(path));
    } else {
      ASSERT_TRUE(plat::WriteWholeFile(path, "x"));
    }
    // The file_time_type clock is used so that last_write_time takes the backdated time directly.
    const auto when =
        std::filesystem::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds);
    std::filesystem::last_write_time(path, when);
  }
  plat::RemoveStaleTempFiles(dir_);
  for (const Case& c : cases) {
    // Kept means anything at all still exists at the path.
    EXPECT_EQ(plat::FileType(dir_ + "/" + c.name) != plat::kFileNone, c.kept) << c.name;
  }
}

TEST_F(FilesTest, FileTypeTellsNothingFileAndFolder) {
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/file", "x"));
  struct Case {
    std::string path;
    int type;
  } cases[] = {
      {dir_ + "/missing", plat::kFileNone},    {"", plat::kFileNone},
      {dir_ + "/file", plat::kFileRegular},    {dir_, plat::kFileFolder},
      {dir_ + "/file/below", plat::kFileNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(plat::FileType(c.path), c.type);
  }
}

TEST_F(FilesTest, CreateDirMakesOneLevelOnly) {
  std::string prefs = dir_ + "/Library/Preferences";
  // CreateDir makes one level only; when parents are missing it fails and creates none of them.
  EXPECT_FALSE(plat::CreateDir(prefs + "/Floravia"));  // parents missing
  EXPECT_EQ(plat::FileType(dir_ + "/Library"), plat::kFileNone);

  // CreateDirs makes every missing level of the path.
  ASSERT_TRUE(plat::CreateDirs(prefs));
  EXPECT_TRUE(plat::CreateDir(prefs + "/Floravia"));
  // An existing folder makes CreateDir return false, so the result can't tell "already there" from
  // "failed".
  EXPECT_FALSE(plat::CreateDir(prefs + "/Floravia"));  // already there
  EXPECT_EQ(plat::FileType(prefs + "/Floravia"), plat::kFileFolder);

  // A file in the way stays, and nothing can be created under it.
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/Floravia", ""));
  EXPECT_FALSE(plat::CreateDir(dir_ + "/Floravia"));
  EXPECT_FALSE(plat::CreateDir(dir_ + "/Floravia/data"));
  EXPECT_EQ(plat::FileType(dir_ + "/Floravia"), plat::kFileRegular);
}

TEST_F(FilesTest, DeleteAndRename) {
  std::string a = dir_ + "/a.png", b = dir_ + "/b.png";
  ASSERT_TRUE(plat::WriteWholeFile(a, "png"));
  EXPECT_TRUE(plat::RenameFile(a, b));
  EXPECT_EQ(plat::FileType(a), plat::kFileNone);
  EXPECT_EQ(plat::ReadWholeFile(b), "png");
  EXPECT_TRUE(plat::DeleteFile(b));
  // Deleting a file that is gone returns false.
  EXPECT_FALSE(plat::DeleteFile(b));
  EXPECT_EQ(plat::FileType(b), plat::kFileNone);
}

TEST_F(FilesTest, ListingKeepsTheSystemOrderWithDotEntries) {
  // Enough names that the file system's own order differs from sorted order.
  for (const char* name : {"save3.sav", "save1.sav", "zz", "options.ini", "a.b.sav", "temp",
                           "temp.jpg", "save2.png", "Save4.SAV", ".sav"}) {
    ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/" + name, ""));
  }
  ASSERT_TRUE(plat::CreateDir(dir_ + "/sub.sav"));
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/sub.sav/inner.sav", ""));

  std::vector<std::string> system;
  // readdir's own order is the reference that the listing must match exactly.
  DIR* d = opendir(dir_.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) system.push_back(e->d_name);
  closedir(d);

  auto listed = plat::ReadDir(dir_);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, system);  // not sorted, nothing skipped, sub-folders not entered
  EXPECT_EQ(std::count(listed->begin(), listed->end(), "."), 1);
  EXPECT_EQ(std::count(listed->begin(), listed->end(), ".."), 1);
  EXPECT_EQ(listed->size(), 13u);

  auto sub = plat::ReadDir(dir_ + "/sub.sav");
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->size(), 3u);  // ".", ".." and inner.sav

  EXPECT_FALSE(plat::ReadDir(dir_ + "/missing").has_value());
  // Listing a regular file fails.
  EXPECT_FALSE(plat::ReadDir(dir_ + "/zz").has_value());  // a file can't be listed
}

TEST(HomeDir, FromHomeElseThePasswordDatabaseWithoutTrailingSlash) {
  const char* saved = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  std::string savedHome = saved ? saved : "";

  // A trailing slash is dropped: "/home/player/" gives "/home/player".
  setenv("HOME", "/home/player/", 1);
  EXPECT_EQ(plat::HomeDir(), "/home/player");
  setenv("HOME", "/home/J\xc3\xb6rg", 1);  // UTF-8 name passes byte for byte
  EXPECT_EQ(plat::HomeDir(), "/home/J\xc3\xb6rg");

  unsetenv("HOME");
  // With HOME unset, the password database entry is expected, with trailing slashes trimmed but
  // never down to an empty string, so "/" stays "/".
  std::string fromDatabase = getpwuid(getuid())->pw_dir;
  while (fromDatabase.size() > 1 && fromDatabase.back() == '/') fromDatabase.pop_back();
  EXPECT_EQ(plat::HomeDir(), fromDatabase);

  // HOME stays unset if it was unset before the test.
  if (saved) setenv("HOME", savedHome.c_str(), 1);
}

TEST(ExecutablePath, IsThisProgram) {
  std::string exe = plat::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_EQ(std::filesystem::path(exe).filename(), "floravia_tests");
  EXPECT_EQ(plat::FileType(exe), plat::kFileRegular);
}

TEST(WorkingDir, FolderHoldingTheApplicationElseTheExecutablesOwn) {
  struct Case {
    // The first ".app/" decides, matched case-sensitively: "/A.app/B.app/…" gives "/", and ".APP"
    // falls back to the executable's own folder.
    std::string exe, dir;
  } cases[] = {
      {"/Games/X.app/Contents/MacOS/X", "/Games"},
      {"/A.app/B.app/Contents/MacOS/B", "/"},  // the first ".app/" counts
      {"/Games/X.APP/Contents/MacOS/X", "/Games/X.APP/Contents/MacOS"},
      {"/opt/floravia/floravia", "/opt/floravia"},
      {"/w/build/Floravia.app/Contents/MacOS/floravia", "/w/build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(plat::WorkingDirFor(c.exe), c.dir);
  }

  // The working folder is restored afterwards so later tests in this process are unaffected.
  auto before = std::filesystem::current_path();
  plat::SetWorkingDirFromExecutable();
  // SetWorkingDirFromExecutable must change to exactly WorkingDirFor(ExecutablePath()).
  EXPECT_EQ(std::filesystem::current_path(), plat::WorkingDirFor(plat::ExecutablePath()));
  std::filesystem::current_path(before);
}

}  // namespace
