/*
 * Tests the platform audio layer end to end: loading Ogg sounds and music, playing them on channel
 * handles, and what reaches the device. Each test gets a fresh temporary folder with two generated
 * tones. One is a quarter-second 440 Hz mono tone at 22050 Hz, the other a two-second 330 Hz
 * stereo tone at 44100 Hz. TearDown shuts audio down and restores the dummy driver and the real
 * clock. Output checks switch to SDL's disk driver, read the raw 16-bit file back and split it
 * into bursts of sound, whose length, loudness and pitch are compared with what was played.
 */
#include "platform/audio.h"

#include <SDL_mixer.h>
#include <stdlib.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ogg_writer.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

using oggwriter::WriteSineOgg;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so tmpl names the created folder afterwards; a failed
    // ASSERT here stops the test before any file is written.
    char tmpl[] = "/tmp/floravia_audio_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    tone_ = dir_ + "/tone.ogg";
    // Mono at 22050 Hz: the device (stereo, 44100 Hz) needs a conversion.
    ASSERT_TRUE(WriteSineOgg(tone_, 440, 0.5, 0.25, 1, 22050));
    longTone_ = dir_ + "/long.ogg";
    // The long tone lasts two seconds, so the plays of the channel test are all still running when
    // they are inspected.
    ASSERT_TRUE(WriteSineOgg(longTone_, 330, 0.3, 2.0, 2, 44100));
  }
  void TearDown() override {
    // Closing whatever device the test opened makes the environment changes below take effect on
    // the next open.
    plat::ShutdownAudio();
    // Tests that never call UseDriver then open the dummy driver again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    plat::SetClockHook(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // The next open uses this SDL audio driver.
  void UseDriver(const char* driver) {
    // An open device would keep its old driver; shutting it down makes the next call that needs
    // the device reopen it with the new setting.
    plat::ShutdownAudio();
    setenv("SDL_AUDIODRIVER", driver, 1);
  }

  std::string dir_, tone_, longTone_;
};

TEST_F(AudioTest, LoadsOggAndRefusesWhatIsNot) {
  auto once = plat::LoadSound(tone_, false);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->Path(), tone_);
  EXPECT_FALSE(once->Looping());
  auto looping = plat::LoadSound(tone_, true);
  ASSERT_NE(looping, nullptr);
  EXPECT_TRUE(looping->Looping());

  // Starts with the Ogg capture pattern but holds no Ogg stream, so a check of the first bytes
  // alone would pass it.
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/text.ogg", "OggS is not enough to be a sound\n"));
  std::string halfFile = *plat::ReadWholeFile(tone_);
  // The first 40 bytes of a valid file: a cut stream.
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/cut.ogg", halfFile.substr(0, 40)));
  // A missing file, text that is not Ogg, a truncated stream and a folder must each give nullptr
  // rather than a sound.
  for (const std::string& bad :
       {dir_ + "/missing.ogg", dir_ + "/text.ogg", dir_ + "/cut.ogg", dir_}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(plat::LoadSound(bad, false), nullptr);
  }
}

TEST_F(AudioTest, EveryPlayGetsItsOwnChannelAndNoneIsCut) {
  ASSERT_TRUE(plat::AudioAvailable());
  auto sound = plat::LoadSound(longTone_, false);
  ASSERT_NE(sound, nullptr);
  std::vector<plat::ChannelRef> channels;
  // Forty plays of the two-second tone all overlap, and each must get its own live channel.
  for (int i = 0; i < 40; ++i) channels.push_back(plat::PlaySound(sound, 0.5f));
  for (const auto& channel : channels) {
    EXPECT_TRUE(channel->Playing());
    EXPECT_EQ(channel->Source(), sound);
  }

  // Stopping one handle affects that play only.
  channels[3]->Stop();
  EXPECT_FALSE(channels[3]->Playing());
  EXPECT_TRUE(channels[2]->Playing());
  EXPECT_TRUE(channels[4]->Playing());

  // A later sound may reuse the stopped one's mixer channel: the old handle
  // must not reach it.
  auto later = plat::PlaySound(sound, 0.5f);
  // Stop and SetVolume through the stale handle must do nothing to the later play, whose volume
  // stays 0.5.
  channels[3]->Stop();
  channels[3]->SetVolume(0.0f);
  EXPECT_TRUE(later->Playing());
  EXPECT_FLOAT_EQ(later->Volume(), 0.5f);

  later->SetVolume(1.5f);  // above 1 plays at full
  // Volume() reports the value given, not the one the mixer plays at.
  EXPECT_FLOAT_EQ(later->Volume(), 1.5f);
}

TEST_F(AudioTest, ASoundPlayedOnceEndsAndALoopGoesOnUntilStopped) {
  auto once = plat::PlaySound(plat::LoadSound(tone_, false), 1.0f);
  auto loop = plat::PlaySound(plat::LoadSound(tone_, true), 1.0f);
  EXPECT_TRUE(once->Playing());
  // 700 ms is well past the 250 ms tone, so the one-shot has ended while the loop keeps going.
  plat::Delay(700);
  EXPECT_FALSE(once->Playing());
  EXPECT_TRUE(loop->Playing());
  loop->Stop();
  EXPECT_FALSE(loop->Playing());
}

TEST_F(AudioTest, PlaceholderAndNullSoundPlayNothing) {
  // A channel with no sound behind it: every call is accepted, a second Stop included, and nothing
  // plays.
  auto placeholder = plat::SilentChannel();
  placeholder->SetVolume(0.7f);
  placeholder->Stop();
  placeholder->Stop();
  EXPECT_FALSE(placeholder->Playing());
  EXPECT_EQ(placeholder->Source(), nullptr);

  // A null sound still yields a channel object, which reports no source and is not playing.
  auto none = plat::PlaySound(nullptr, 0.5f);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->Playing());
  EXPECT_EQ(none->Source(), nullptr);
  none->Stop();
}

TEST_F(AudioTest, WithoutADeviceSoundsStillLoadAndPlaySilently) {
  // An unknown driver makes the device fail to open.
  UseDriver("no_such_driver");
  EXPECT_FALSE(plat::AudioAvailable());
  auto once = plat::LoadSound(tone_, false);
  auto loop = plat::LoadSound(tone_, true);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(loop, nullptr);

  std::uint32_t now = 5000;
  // Without a device, plays are timed against the clock hook, so moving now is what ends the
  // one-shot.
  plat::SetClockHook([&] { return now; });
  auto a = plat::PlaySound(once, 0.5f);
  auto b = plat::PlaySound(loop, 0.5f);
  EXPECT_TRUE(a->Playing());
  EXPECT_TRUE(b->Playing());
  now += 300;  // past the 250 ms of the tone
  EXPECT_FALSE(a->Playing());
  EXPECT_TRUE(b->Playing());
  b->SetVolume(0.2f);
  EXPECT_FLOAT_EQ(b->Volume(), 0.2f);
  b->Stop();
  EXPECT_FALSE(b->Playing());
}

// One run of loud 10 ms windows found in the output.
struct Burst {
  double ms = 0;   // length
  double rms = 0;  // of the middle part, full scale 1
  double hz = 0;   // from zero crossings
};

// windows is the number of 10 ms windows the burst spans, so 25 windows give 250 ms.
Burst Measure(const std::vector<double>& v, int rate, int windows) {
  Burst b;
  b.ms = windows * 10.0;
  // The middle part only: the edges fall into partly silent windows.
  std::size_t from = v.size() / 5, to = v.size() - v.size() / 5;
  double squares = 0;
  for (std::size_t i = from; i < to; ++i) squares += v[i] * v[i];
  b.rms = std::sqrt(squares / static_cast<double>(to - from));
  long crossings = 0, first = 0, last = 0;
  // Each sign change counts as a crossing; first and last record where the first and last ones
  // fall.
  for (std::size_t i = 1; i < v.size(); ++i) {
    if ((v[i - 1] < 0) != (v[i] < 0)) {
      if (crossings++ == 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  }
  // Crossings minus one half-periods lie between the first and last crossing. A 440 Hz tone at
  // 44100 Hz gives 221 crossings over 11025 samples: 220 / 2 / 0.25 s = 440 Hz. With fewer than
  // two crossings hz stays 0.
  if (last > first) b.hz = (crossings - 1) / 2.0 / (static_cast<double>(last - first) / rate);
  return b;
}

// Splits the left channel of 16-bit interleaved output into bursts of sound,
// in windows of 10 ms.
std::vector<Burst> FindBursts(const std::vector<std::int16_t>& samples, int channels, int rate) {
  // rate / 100 frames make 10 ms, 441 at 44100 Hz; a trailing part shorter than a window is
  // ignored.
  const std::size_t window = static_cast<std::size_t>(rate / 100);
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  std::vector<Burst> bursts;
  std::vector<double> current;
  int windows = 0;
  for (std::size_t start = 0; start + window <= frames; start += window) {
    std::vector<double> part;
    double energy = 0;
    for (std::size_t i = 0; i < window; ++i) {
      // Left channel only: frame start + i begins at index (start + i) * channels, scaled so that
      // full scale is 1.
      part.push_back(samples[(start + i) * channels] / 32768.0);
      energy += part.back() * part.back();
    }
    // A window counts as sound when its RMS exceeds 0.02 of full scale; loud windows join the
    // current burst.
    if (std::sqrt(energy / window) > 0.02) {
      current.insert(current.end(), part.begin(), part.end());
      ++windows;
    } else if (!current.empty()) {
      bursts.push_back(Measure(current, rate, windows));
      current.clear();
      windows = 0;
    }
  }
  return bursts;
}

TEST_F(AudioTest, PlayedSoundReachesTheOutputAtItsVolume) {
  std::string out = dir_ + "/out.raw";
  UseDriver("disk");
  // The disk driver writes the mixed output to the file named here, which must be set before
  // AudioAvailable opens the device.
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ASSERT_TRUE(plat::AudioAvailable());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // Mix_QuerySpec returns 0 when no device is open; its rate and channels describe the frames in
  // the output file.
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  // 16-bit little-endian samples, read back below as int16_t.
  ASSERT_EQ(format, AUDIO_S16LSB);

  auto once = plat::LoadSound(tone_, false);
  // Already in the device's format: played as decoded, without conversion.
  std::string deviceTone = dir_ + "/device.ogg";
  ASSERT_TRUE(WriteSineOgg(deviceTone, 440, 0.5, 0.25, channels, rate));
  auto loop = plat::LoadSound(deviceTone, true);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(loop, nullptr);
  // Three one-shots 450 ms apart: each 250 ms tone is followed by about 200 ms of silence, which
  // keeps them separate bursts.
  for (float volume : {1.0f, 0.5f, 1.5f}) {
    plat::PlaySound(once, volume);  // the channel isn't kept: it plays on to its end
    plat::Delay(450);
  }
  // The loop plays about 700 ms, then 300 ms of silence closes its burst.
  auto looping = plat::PlaySound(loop, 1.0f);
  plat::Delay(700);
  looping->Stop();
  plat::Delay(300);
  // Closes the device before the file is read.
  plat::ShutdownAudio();

  auto raw = plat::ReadWholeFile(out);
  ASSERT_TRUE(raw.has_value());
  // Two bytes per sample; an odd trailing byte is dropped.
  std::vector<std::int16_t> samples(raw->size() / 2);
  std::memcpy(samples.data(), raw->data(), samples.size() * 2);
  auto bursts = FindBursts(samples, channels, rate);
  std::string found;
  for (const auto& b : bursts) {
    found += std::to_string(b.ms) + " ms, rms " + std::to_string(b.rms) + "; ";
  }
  // Three one-shots and the loop; on failure the found list shows what was seen.
  ASSERT_EQ(bursts.size(), 4u) << found;

  // The RMS of a sine is its amplitude / √2, about 0.354 for 0.5, allowed 10% off after conversion
  // and mixing.
  const double full = 0.5 / std::sqrt(2.0);  // sine of amplitude 0.5
  EXPECT_NEAR(bursts[0].rms, full, full * 0.1);
  // Half volume halves the RMS; 1.5 matches 1.0 because volume above 1 plays at full.
  EXPECT_NEAR(bursts[1].rms / bursts[0].rms, 0.5, 0.02);
  EXPECT_NEAR(bursts[2].rms / bursts[0].rms, 1.0, 0.02);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(bursts[i].ms, 250, 30);
    EXPECT_NEAR(bursts[i].hz, 440, 15);
  }
  EXPECT_NEAR(bursts[3].rms / bursts[0].rms, 1.0, 0.02);
  EXPECT_NEAR(bursts[3].hz, 440, 15);
  EXPECT_GE(bursts[3].ms, 450);   // the loop played past the tone's end
  EXPECT_LE(bursts[3].ms, 1000);  // and stopped when asked
}

}  // namespace

TEST_F(AudioTest, StreamedMusicLoopsAtItsChannelVolumeAndOneTrackPlaysAtATime) {
  // OpenMusic must reject text that is not Ogg and a file that does not exist.
  ASSERT_TRUE(plat::WriteWholeFile(dir_ + "/text.ogg", "OggS is not enough to be a track\n"));
  EXPECT_EQ(plat::OpenMusic(dir_ + "/text.ogg"), nullptr);
  EXPECT_EQ(plat::OpenMusic(dir_ + "/missing.ogg"), nullptr);

  std::string out = dir_ + "/music.raw";
  UseDriver("disk");
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  ASSERT_TRUE(plat::AudioAvailable());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);

  // A quarter-second tone looped: one unbroken burst for as long as it plays.
  auto track = plat::OpenMusic(tone_);
  ASSERT_NE(track, nullptr);
  // Music opens as looping, so the 250 ms tone plays until stopped.
  EXPECT_TRUE(track->Looping());
  EXPECT_EQ(track->Path(), tone_);
  // PlaySound takes music as well and returns a channel for it.
  auto first = plat::PlaySound(track, 1.0f);
  EXPECT_TRUE(first->Playing());
  plat::Delay(600);
  first->SetVolume(0.5f);  // at once, while it plays
  EXPECT_FLOAT_EQ(first->Volume(), 0.5f);
  plat::Delay(600);
  first->Stop();
  EXPECT_FALSE(first->Playing());
  plat::Delay(300);
  // A second track and then a third are played: only the newest stays playing.
  auto second = plat::PlaySound(plat::OpenMusic(longTone_), 1.0f);
  auto third = plat::PlaySound(plat::OpenMusic(tone_), 1.0f);
  EXPECT_FALSE(second->Playing());  // the newer track took its place
  EXPECT_TRUE(third->Playing());
  second->Stop();  // stopping an old channel leaves the newer track alone
  EXPECT_TRUE(third->Playing());
  plat::Delay(400);
  third->Stop();
  plat::Delay(300);
  plat::ShutdownAudio();

  auto raw = plat::ReadWholeFile(out);
  ASSERT_TRUE(raw.has_value());
  std::vector<std::int16_t> samples(raw->size() / 2);
  std::memcpy(samples.data(), raw->data(), samples.size() * 2);
  auto bursts = FindBursts(samples, channels, rate);
  std::string found;
  for (const auto& b : bursts) found += std::to_string(b.ms) + " ms; ";
  // The looped first track runs about 1200 ms and the third track about 400 ms; the second is
  // replaced before it makes a burst of its own.
  ASSERT_EQ(bursts.size(), 2u) << found;
  // Looped past the tone's end, then stopped (the device's clock, not ours).
  EXPECT_GE(bursts[0].ms, 700);
  EXPECT_LE(bursts[0].ms, 1600);
  EXPECT_NEAR(bursts[0].hz, 440, 15);
  EXPECT_GE(bursts[1].ms, 250);
  EXPECT_LE(bursts[1].ms, 700);
  // The loud and the quiet half of the first burst.
  const std::size_t frame = static_cast<std::size_t>(channels);
  auto rmsAround = [&](double fromMs, double toMs) {
    // Located from the start of the first burst.
    std::size_t start = 0;
    while (start < samples.size() / frame && std::abs(samples[start * frame]) < 300) ++start;
    double squares = 0;
    std::size_t n = 0;
    for (auto i = start + static_cast<std::size_t>(fromMs * rate / 1000);
         i < start + static_cast<std::size_t>(toMs * rate / 1000); ++i) {
      const double v = samples[i * frame] / 32768.0;
      squares += v * v;
      ++n;
    }
    return std::sqrt(squares / static_cast<double>(n));
  };
  // Well before and well after the change of volume, halfway through.
  const double ms = bursts[0].ms;
  // For a 1200 ms burst this compares 840–1080 ms with 120–360 ms, both clear of the change at
  // about 600 ms; half volume gives a ratio of 0.5.
  EXPECT_NEAR(rmsAround(ms * 0.7, ms * 0.9) / rmsAround(ms * 0.1, ms * 0.3), 0.5, 0.05);
}
