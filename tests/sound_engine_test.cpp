/*
 * Tests TSoundEngine against a temporary resource folder filled with short Ogg files, so loading,
 * lookup, volumes and looping are exercised without hearing anything. A message hook collects
 * every reported error and a play hook records each playback's path, relative to the folder, with
 * its volume. Register adds a fixed set of effects, tracks and a one-file pack that most tests
 * start from. SetUp points bundleDir at the new folder before writing files; TearDown clears both
 * hooks before restoring bundleDir.
 */
#include "sound/sound_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/globals.h"
#include "ogg_writer.h"
#include "platform/system.h"
#include "support/screen.h"

namespace {

namespace fs = std::filesystem;

// One recorded playback, appended by the play hook.
struct Played {
  std::string path;  // relative to the resource folder
  float volume;
};

class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldBundle_ = bundleDir;
    // Ends in a slash so relative names can be appended directly and later stripped by its length.
    bundleDir = testsupport::MakeTempDir() + "/";
    for (const char* f : {"sfx/one.ogg", "sfx/two.ogg", "sfx/three.ogg", "music/m1.ogg",
                          "music/m2.ogg", "pack/a.ogg", "trio/x.ogg", "trio/y.ogg", "trio/z.ogg"}) {
      WriteOgg(f);
    }
    // An existing folder with no files, for the empty-pack case.
    fs::create_directories(bundleDir + "empty");
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    SetSoundPlayHook([this](const plat::SoundRef& s, float v) {
      // Strips the folder prefix, e.g. bundleDir + "sfx/three.ogg" is recorded as "sfx/three.ogg".
      played_.push_back({s->Path().substr(bundleDir.size()), v});
    });
  }
  void TearDown() override {
    // Hooks go first, since they capture this fixture and must not outlive it.
    SetSoundPlayHook(nullptr);
    plat::SetMessageHook(nullptr);
    bundleDir = oldBundle_;
  }

  void WriteOgg(const std::string& rel) {
    fs::create_directories(fs::path(bundleDir + rel).parent_path());
    // ASSERT inside a void helper returns only from the helper, but the failure still fails the
    // test.
    ASSERT_TRUE(oggwriter::WriteSineOgg(bundleDir + rel, 440, 0.3, 0.1, 1, 22050));
  }
  void WriteText(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(bundleDir + rel).parent_path());
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(bundleDir + rel) << text;
  }

  // Effects "one", "two", "dup" (two entries), tracks "m1", "m2", packs.
  void Register(TSoundEngine& e) {
    e.AddSfx("sfx/one.ogg", "przycisk");
    // Two effects share the name dup; the lookup test expects the first, sfx/two.ogg, every time.
    e.AddSfx("sfx/two.ogg", "dup");
    e.AddSfx("sfx/three.ogg", "dup");
    e.AddMusic("music/m1.ogg", "m1");
    e.AddMusic("music/m2.ogg", "m2");
    // The pack folder holds only a.ogg.
    e.AddSoundPack("pack", "pack");
  }

  std::string oldBundle_;
  std::vector<std::string> messages_;
  std::vector<Played> played_;
};

TEST_F(SoundEngineTest, StartsWithDefaultsAndToleratesMusicCallsBeforeTheFirstTrack) {
  TSoundEngine e;
  // Defaults before any Update: effects at 0.5, music and channel at 0, effects enabled, and a
  // music channel that already exists so Update and StopMusic work before any track.
  EXPECT_FLOAT_EQ(e.sfxVolume, 0.5f);
  EXPECT_EQ(e.musicVolume, 0);
  EXPECT_EQ(e.musicChannelVolume, 0);
  EXPECT_EQ(e.effectsEnabled, 1);
  ASSERT_NE(e.musicChannel, nullptr);
  e.Update(1, 0.6f);
  e.StopMusic();
  EXPECT_FALSE(e.musicChannel->Playing());
  Register(e);
  e.PlayMusic("m1");
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].path, "music/m1.ogg");
  // The channel plays at half the music volume: 0.6 / 2 = 0.3.
  EXPECT_FLOAT_EQ(played_[0].volume, 0.3f);
  EXPECT_TRUE(e.musicChannel->Playing());
  EXPECT_TRUE(e.musicChannel->Source()->Looping());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SoundEngineTest, UpdateAppliesTheFivePercentThresholdToEveryVolume) {
  struct Case {
    float in, sfx, music, channel;
  };
  // Inputs below 0.05 become 0, the channel gets half the music volume (0.05 gives 0.025), and
  // nothing is clamped above 1 (1.5 gives 0.75).
  const Case cases[] = {
      {0.049f, 0, 0, 0},
      {0.05f, 0.05f, 0.05f, 0.025f},
      {1, 1, 1, 0.5f},
      {1.5f, 1.5f, 1.5f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TSoundEngine e;
    Register(e);
    // Starts a track first so the following Update is applied to a playing channel.
    e.Update(1, 1);
    e.PlayMusic("m1");
    played_.clear();

    e.Update(c.in, c.in);
    EXPECT_EQ(e.sfxVolume, c.sfx);
    EXPECT_EQ(e.musicVolume, c.music);
    EXPECT_EQ(e.musicChannelVolume, c.channel);
    // The playing track follows at once.
    EXPECT_FLOAT_EQ(e.musicChannel->Volume(), c.channel);

    e.PlaySfx("przycisk");
    e.PlaySfx("not registered");  // silent and without a message at volume 0
    // The last check expects the pack at the music volume, not the effect volume.
    e.PlaySoundPack("pack");      // packs play even at volume 0
    std::vector<std::string> paths;
    for (const Played& p : played_) paths.push_back(p.path);
    // At effect volume 0 PlaySfx stops before any lookup, so even an unknown name produces no
    // message.
    if (c.sfx == 0) {
      EXPECT_EQ(paths, std::vector<std::string>{"pack/a.ogg"});
      EXPECT_TRUE(messages_.empty());
    } else {
      ASSERT_EQ(paths, (std::vector<std::string>{"sfx/one.ogg", "pack/a.ogg"}));
      EXPECT_EQ(played_[0].volume, c.sfx);
      EXPECT_EQ(messages_, std::vector<std::string>{"Nie mozna znalesc dzwieku not registered"});
    }
    EXPECT_EQ(played_.back().volume, c.music);
    messages_.clear();
    played_.clear();
  }
}

TEST_F(SoundEngineTest, LookupTakesTheFirstExactNameOfItsOwnList) {
  TSoundEngine e;
  Register(e);
  e.PlaySfx("dup");
  e.PlaySfx("dup");
  e.PlaySfx("Przycisk");  // case counts
  e.PlaySfx("m1");        // a track is not an effect
  e.PlayMusic("przycisk");
  e.PlaySoundPack("m2");
  e.PlaySfx("przycisk ");
  // Effects, tracks and packs are looked up only in their own lists with exact names, so five of
  // the seven calls fail and each reports one message.
  ASSERT_EQ(played_.size(), 2u);
  EXPECT_EQ(played_[0].path, "sfx/two.ogg");
  EXPECT_EQ(played_[1].path, "sfx/two.ogg");
  EXPECT_FLOAT_EQ(played_[0].volume, 0.5f);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Nie mozna znalesc dzwieku Przycisk", "Nie mozna znalesc dzwieku m1",
                           "Nie mozna znalesc dzwieku przycisk", "Nie mozna znalesc dzwieku m2",
                           "Nie mozna znalesc dzwieku przycisk "}));
}

TEST_F(SoundEngineTest, EffectThatFailsToLoadIsReportedOnceAndStaysSilent) {
  TSoundEngine e;
  // The file exists but is not Vorbis, so it fails like a missing one.
  WriteText("sfx/broken.ogg", "not vorbis");
  e.AddSfx("sfx/missing.ogg", "missing");
  e.AddSfx("sfx/broken.ogg", "broken");
  // Loading happens in AddSfx, so both failures are reported there, not when played.
  EXPECT_EQ(messages_, (std::vector<std::string>{"Nie mozna zaladowac sfx/missing.ogg",
                                                 "Nie mozna zaladowac sfx/broken.ogg"}));
  ASSERT_EQ(e.sfxList.size(), 2u);
  // A failed effect stays in the list with a null sound; playing it is silent and says nothing.
  EXPECT_EQ(e.sfxList[0]->sound, nullptr);
  messages_.clear();
  e.PlaySfx("missing");
  e.PlaySfx("broken");
  EXPECT_TRUE(played_.empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SoundEngineTest, SfxOffSilencesEffectsButNotPacksOrMusic) {
  TSoundEngine e;
  Register(e);
  e.Update(1, 1);
  // While off, PlaySfx skips the lookup entirely, so unknown names report nothing.
  e.SfxOff();
  e.PlaySfx("przycisk");
  e.PlaySfx("not registered");
  EXPECT_TRUE(played_.empty());
  EXPECT_TRUE(messages_.empty());
  e.PlaySoundPack("pack");
  e.PlayMusic("m2");
  ASSERT_EQ(played_.size(), 2u);
  EXPECT_EQ(played_[0].path, "pack/a.ogg");
  EXPECT_EQ(played_[1].path, "music/m2.ogg");
  e.SfxOn();
  e.PlaySfx("przycisk");
  ASSERT_EQ(played_.size(), 3u);
  EXPECT_EQ(played_[2].path, "sfx/one.ogg");
}

TEST_F(SoundEngineTest, PlayMusicRestartsAndAFailedLoadLeavesSilence) {
  TSoundEngine e;
  Register(e);
  e.AddMusic("music/gone.ogg", "gone");
  e.Update(1, 1);
  e.PlayMusic("m1");
  // A copy of the handle, to compare channel identity after the restart.
  const plat::ChannelRef first = e.musicChannel;
  ASSERT_TRUE(first->Playing());

  // Same track again: a fresh channel from the beginning, the old one stopped.
  e.PlayMusic("m1");
  EXPECT_NE(e.musicChannel, first);
  EXPECT_FALSE(first->Playing());
  EXPECT_TRUE(e.musicChannel->Playing());
  // A restart loads the source again instead of rewinding the old one.
  EXPECT_NE(e.musicChannel->Source(), first->Source());  // loaded anew

  // An unknown name changes nothing.
  const plat::ChannelRef second = e.musicChannel;
  e.PlayMusic("nothing");
  EXPECT_EQ(e.musicChannel, second);
  EXPECT_TRUE(second->Playing());
  EXPECT_EQ(messages_, std::vector<std::string>{"Nie mozna znalesc dzwieku nothing"});

  // A track that doesn't load: reported, the old one stopped, silence.
  e.PlayMusic("gone");
  EXPECT_EQ(messages_.back(), "Nie mozna zaladowac music/gone.ogg");
  EXPECT_FALSE(second->Playing());
  EXPECT_FALSE(e.musicChannel->Playing());
  // Update and StopMusic must still work on the channel left after a failed load.
  e.Update(1, 1);
  e.StopMusic();

  e.PlayMusic("m2");
  EXPECT_TRUE(e.musicChannel->Playing());
  e.StopMusic();
  EXPECT_FALSE(e.musicChannel->Playing());
  std::vector<std::string> paths;
  for (const Played& p : played_) paths.push_back(p.path);
  // The failed track never reaches the play hook.
  EXPECT_EQ(paths, (std::vector<std::string>{"music/m1.ogg", "music/m1.ogg", "music/m2.ogg"}));
}

TEST_F(SoundEngineTest, PackTakesOnlyLowerCaseOggFiles) {
  WriteOgg("mixed/a.ogg");
  // Only names ending in exactly lower-case .ogg are taken, so this one and the next two files are
  // skipped.
  WriteOgg("mixed/b.OGG");
  WriteOgg("mixed/c.ogg.bak");
  WriteText("mixed/notes.txt", "x");
  // A folder named sub.ogg matches the filter and becomes a failed entry; its contents are not
  // read.
  WriteOgg("mixed/sub.ogg/inner.ogg");  // sub-folders aren't entered
  WriteText("mixed/bad.ogg", "not vorbis");
  TSoundEngine e;
  e.AddSoundPack("mixed", "mixed");
  e.AddSoundPack("empty", "empty");
  ASSERT_EQ(e.packList.size(), 2u);
  std::vector<std::string> loaded;
  int failed = 0;
  for (const auto& s : e.packList[0]->sounds) {
    if (s) {
      loaded.push_back(s->Path().substr(bundleDir.size()));
      // Pack sounds don't loop, unlike music.
      EXPECT_FALSE(s->Looping());
    } else {
      ++failed;
    }
  }
  EXPECT_EQ(loaded, std::vector<std::string>{"mixed/a.ogg"});
  EXPECT_EQ(failed, 2);  // bad.ogg and the folder named sub.ogg stay as silent entries
  EXPECT_TRUE(e.packList[1]->sounds.empty());
  e.PlaySoundPack("empty");
  // Pack names are case sensitive; the empty pack itself plays nothing and reports nothing.
  e.PlaySoundPack("Empty");
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(messages_, std::vector<std::string>{"Nie mozna znalesc dzwieku Empty"});
}

TEST_F(SoundEngineTest, PackFolderThatCannotBeListedEndsTheProgram) {
  TSoundEngine e;
  // An unreadable folder is reported on stderr and ends the program by ProgramExit, not through
  // the message hook.
  testing::internal::CaptureStderr();
  EXPECT_THROW(e.AddSoundPack("no/such/folder", "x"), plat::ProgramExit);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to read current directory"),
            std::string::npos);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SoundEngineTest, PackPlaysTheEntryTheSeededGeneratorPicks) {
  TSoundEngine e;
  e.AddSoundPack("trio", "trio");
  e.AddSoundPack("pack", "one");
  e.Update(1, 0.8f);
  const auto& sounds = e.packList[0]->sounds;
  ASSERT_EQ(sounds.size(), 3u);

  // Reseeding replays the same generator, so drawing Rand(0, 2) per call reproduces each pick the
  // engine made.
  plat::SeedRnd(1234);
  for (int i = 0; i < 60; ++i) e.PlaySoundPack("trio");
  plat::SeedRnd(1234);
  std::map<std::string, int> seen;
  for (int i = 0; i < 60; ++i) {
    const std::string expected = sounds[plat::Rand(0, 2)]->Path().substr(bundleDir.size());
    ASSERT_EQ(played_[i].path, expected) << i;
    EXPECT_FLOAT_EQ(played_[i].volume, 0.8f);
    ++seen[expected];
  }
  // Sixty draws reach all three entries.
  EXPECT_EQ(seen.size(), 3u);

  played_.clear();
  // A one-entry pack always plays that entry.
  for (int i = 0; i < 5; ++i) e.PlaySoundPack("one");
  ASSERT_EQ(played_.size(), 5u);
  for (const Played& p : played_) EXPECT_EQ(p.path, "pack/a.ogg");
}

}  // namespace
