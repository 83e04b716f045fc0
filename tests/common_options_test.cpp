/*
 * Tests reading and writing data/options.ini under myDocsFolder. ReadOptions resets fullScreen and
 * both volumes to their defaults. It then matches each line only against the key expected at that
 * line's position, parsing values with OptionInt and reading volumes as percent. helpShow and
 * userName change only when their own line matches. WriteOptions writes the five keys back with
 * CRLF endings and volumes with 17 significant digits, and the fixture saves, seeds and restores
 * these globals.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include <optional>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/options.h"
#include "platform/files.h"
#include "saved_options.h"
#include "support/screen.h"

namespace {

class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.Take();
    myDocsFolder = testsupport::MakeTempDir();
    // MakeTempDir returns a trailing "/", which Path() would otherwise double.
    myDocsFolder.pop_back();  // no trailing "/"
    ASSERT_TRUE(plat::CreateDir(myDocsFolder + "/data"));
    fullScreen = 0;
    soundVol = 0.5f;
    musicVol = 0.5f;
    helpShow = 1;
    userName = "undefined";
  }
  void TearDown() override { saved_.Restore(); }
  std::string Path() const { return myDocsFolder + "/data/options.ini"; }
  void WriteFile(const std::string& bytes) { ASSERT_TRUE(plat::WriteWholeFile(Path(), bytes)); }
  std::string FileText() const { return plat::ReadWholeFile(Path()).value_or("<missing>"); }

  SavedOptions saved_;
};

TEST_F(OptionsFile, FirstRunDefaultsAndFirstWrite) {
  ReadOptions();
  EXPECT_EQ(fullScreen, 1);
  EXPECT_EQ(soundVol, 0.5f);
  EXPECT_EQ(musicVol, 0.5f);
  EXPECT_EQ(helpShow, 1);
  EXPECT_EQ(userName, "undefined");
  WriteOptions();
  const std::string expected =
      "fullScreen=1\r\nsoundVol=50.000000000000000\r\nmusicVol=50.000000000000000\r\n"
      "helpShow=1\r\nuserName=undefined\r\n";
  // 14 + 29 + 29 + 12 + 20 bytes for the five lines.
  EXPECT_EQ(expected.size(), 104u);
  EXPECT_EQ(FileText(), expected);
}

TEST_F(OptionsFile, ReadingResetsOnlyScreenAndVolumes) {
  helpShow = 0;
  userName = "Ann";
  fullScreen = 0;
  soundVol = 0.1f;
  ReadOptions();  // no file
  EXPECT_EQ(fullScreen, 1);
  EXPECT_EQ(soundVol, 0.5f);
  EXPECT_EQ(helpShow, 0);
  EXPECT_EQ(userName, "Ann");
}

// One line read, then written back.
TEST_F(OptionsFile, VolumesWrittenAsCeilingOfDoublePercent) {
  const struct {
    std::string value;
    float volume;
    std::string written;
  } cases[] = {
      {"7", 0.07f, "8.0000000000000000"},    {"97", 0.97f, "98.000000000000000"},
      {"50", 0.5f, "50.000000000000000"},    {"100", 1.0f, "100.00000000000000"},
      {"0", 0.0f, "0.0000000000000000"},     {"150", 1.5f, "150.00000000000000"},
      {"-20", -0.2f, "-20.000000000000000"}, {"$32", 0.5f, "50.000000000000000"},
  };
  // The float is widened to double before scaling. So "7" becomes 0.07f, about 0.0700000003; times
  // 100 that is 7.0000000298, and the ceiling writes 8. 0.5 and 1.0 are exact in float and stay as
  // they are. "$32" is hexadecimal 50.
  for (const auto& c : cases) {
    SCOPED_TRACE("soundVol=" + c.value);
    WriteFile("fullScreen=0\r\nsoundVol=" + c.value + "\r\nmusicVol=" + c.value + "\r\n");
    ReadOptions();
    EXPECT_EQ(soundVol, c.volume);
    EXPECT_EQ(musicVol, c.volume);
    WriteOptions();
    EXPECT_EQ(FileText(), "fullScreen=0\r\nsoundVol=" + c.written + "\r\nmusicVol=" + c.written +
                              "\r\nhelpShow=1\r\nuserName=undefined\r\n");
  }
}

TEST_F(OptionsFile, NinetySevenCreepsUpToAHundredAndStays) {
  WriteFile("fullScreen=0\r\nsoundVol=97\r\n");
  std::vector<std::string> seen;
  // Each round trip adds one while the float lies just above the percent. 0.98f and 0.99f round up
  // again, and 1.0f is exact, so the value settles at 100.
  for (int i = 0; i < 5; ++i) {
    ReadOptions();
    WriteOptions();
    const std::string text = FileText();
    // 9 is the length of "soundVol="; the integer part ends at the dot.
    const auto at = text.find("soundVol=") + 9;
    seen.push_back(text.substr(at, text.find('.', at) - at));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"98", "99", "100", "100", "100"}));
}

struct ReadCase {
  const char* name;
  std::string file;
  int fullScreen;
  float soundVol;
  float musicVol;
  int helpShow;
  std::string userName;
};

// Each line is tested against the key of its own position only.
TEST_F(OptionsFile, ReadByPosition) {
  // CR alone does not end a line, so the whole file is the first line, and OptionInt stops at the
  // CR after "0". Keys compare exactly, blanks and case included. A key without "=" yields an
  // empty value, read as 0. userName keeps everything after the first "=". "$" is hex and "%" is
  // binary, so %1010 is 10 and $1e is 30.
  const std::vector<ReadCase> cases = {
      {"crlf", "fullScreen=0\r\nsoundVol=20\r\nmusicVol=30\r\nhelpShow=0\r\nuserName=Ann\r\n", 0,
       0.2f, 0.3f, 0, "Ann"},
      {"lf only", "fullScreen=0\nsoundVol=20\nmusicVol=30\nhelpShow=0\nuserName=Ann\n", 0, 0.2f,
       0.3f, 0, "Ann"},
      {"cr only: one line", "fullScreen=0\rsoundVol=20\rmusicVol=30\rhelpShow=0\ruserName=Ann\r", 0,
       0.5f, 0.5f, 7, "keep"},
      {"fullScreen=2", "fullScreen=2\r\n", 2, 0.5f, 0.5f, 7, "keep"},
      {"fullScreen=yes", "fullScreen=yes\r\n", 0, 0.5f, 0.5f, 7, "keep"},
      {"key without =", "fullScreen\r\n", 0, 0.5f, 0.5f, 7, "keep"},
      {"blank before =", "fullScreen =0\r\n", 1, 0.5f, 0.5f, 7, "keep"},
      {"other case", "FULLSCREEN=0\r\n", 1, 0.5f, 0.5f, 7, "keep"},
      {"swapped lines",
       "soundVol=20\r\nfullScreen=0\r\nmusicVol=30\r\nuserName=x\r\nhelpShow=0\r\n", 1, 0.5f, 0.3f,
       7, "keep"},
      {"empty name", "\r\n\r\n\r\n\r\nuserName=\r\n", 1, 0.5f, 0.5f, 7, ""},
      {"name with = and blanks", "\n\n\n\nuserName= a=b \n", 1, 0.5f, 0.5f, 7, " a=b "},
      {"sixth line ignored", "\n\n\n\n\nuserName=late\n", 1, 0.5f, 0.5f, 7, "keep"},
      {"hex and binary", "fullScreen=$0\nsoundVol=%1010\nmusicVol=$1e\nhelpShow=-%11\n", 0, 0.1f,
       0.3f, -3, "keep"},
      {"NUL ends a line", std::string("fullScreen=0\0soundVol=20\n", 25), 0, 0.2f, 0.5f, 7, "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sentinels that the read defaults never produce, so an unmatched line shows as 7 and "keep".
    helpShow = 7;
    userName = "keep";
    WriteFile(c.file);
    ReadOptions();
    EXPECT_EQ(fullScreen, c.fullScreen);
    EXPECT_EQ(soundVol, c.soundVol);
    EXPECT_EQ(musicVol, c.musicVol);
    EXPECT_EQ(helpShow, c.helpShow);
    EXPECT_EQ(userName, c.userName);
  }
}

TEST_F(OptionsFile, WriteBackDropsExtraLinesAndKeepsBytes) {
  // A fullScreen of 2 is written back as 1. helpShow -4 and the raw name bytes are written
  // unchanged, and lines past the fifth are dropped.
  WriteFile("fullScreen=2\nsoundVol=50\nmusicVol=50\nhelpShow=-4\nuserName=\xe9\xff\nextra=1\n");
  ReadOptions();
  WriteOptions();
  EXPECT_EQ(FileText(),
            "fullScreen=1\r\nsoundVol=50.000000000000000\r\nmusicVol=50.000000000000000\r\n"
            "helpShow=-4\r\nuserName=\xe9\xff\r\n");
}

TEST_F(OptionsFile, MissingDataFolderWritesNothing) {
  myDocsFolder += "/nowhere";
  WriteOptions();
  EXPECT_EQ(plat::FileType(Path()), plat::kFileNone);
  ReadOptions();
  EXPECT_EQ(fullScreen, 1);
}

// A full disk, made with a file-size limit below the file's size: the old
// file must stay whole rather than be cut where the disk ran out.
using OptionsFileDeathTest = OptionsFile;

TEST_F(OptionsFileDeathTest, FullDiskKeepsTheOldFile) {
  // EXPECT_EXIT runs the block in a child process, so the lowered size limit and the changed
  // globals end with it. Ignoring the file-size signal keeps the child alive when its write goes
  // past 60 bytes. The exit code is 0 only if the 98-byte old file reads back unchanged.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string old =
            "fullScreen=0\r\nsoundVol=20.000000000000000\r\nmusicVol=30.000000000000000\r\n"
            "helpShow=0\r\nuserName=Old\r\n";
        WriteFile(old);
        userName = "A much longer name than before";
        plat::IgnoreFileSizeLimitSignal();
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 60;
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteOptions();
        std::exit(FileText() == old ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OptionInt, Forms) {
  const struct {
    std::string text;
    int value;
  } cases[] = {
      {"50.000000000000000", 50},
      {" 7", 7},
      {"\t\r\n\v\f+12", 12},
      {"$32", 50},
      {"$fF", 255},
      {"%101", 5},
      {"%102", 2},
      {"-$10", -16},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"$", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967297", 1},
      {"$FFFFFFFF", -1},
      {"-2147483648", -2147483647 - 1},
  };
  // Leading whitespace and one sign are skipped, "$" switches to hexadecimal and "%" to binary,
  // and reading stops at the first invalid digit, so "%102" reads "10" as 2. Values wrap to 32
  // bits: 2^31 becomes the minimum, 2^32 + 1 becomes 1 and $FFFFFFFF becomes -1. Text with no
  // digits gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(OptionInt(c.text), c.value) << "text: " << c.text;
  }
}

}  // namespace
