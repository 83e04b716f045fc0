#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/system.h"

namespace plat {
namespace {

constexpr int kFirstChannels = 16;

// The device as the mixer opened it; generation changes with every open so
// sounds converted for an earlier device are converted again.
struct Device {
  bool tried = false;
  bool open = false;
  bool sdlAudio = false;
  int freq = 0;
  Uint16 format = 0;
  int channels = 0;
  unsigned generation = 0;
};
Device gDevice;

class SoundImpl;

// What each mixer channel plays: the play's id (so an old handle can't touch
// a later sound on the same channel) and the sound, held while it plays.
struct Slot {
  std::uint64_t play = 0;
  std::shared_ptr<SoundImpl> sound;
};
std::vector<Slot> gSlots;
std::uint64_t gLastPlay = 0;

class SoundImpl : public Sound {
 public:
  SoundImpl(std::string path, bool loop, std::vector<Sint16> pcm, int channels, int rate)
      : path_(std::move(path)),
        loop_(loop),
        pcm_(std::move(pcm)),
        channels_(channels),
        rate_(rate) {}
  ~SoundImpl() override { DropChunk(); }

  const std::string& Path() const override { return path_; }
  bool Looping() const override { return loop_; }

  std::uint32_t DurationMs() const {
    if (channels_ <= 0 || rate_ <= 0) return 0;
    return static_cast<std::uint32_t>(pcm_.size() / channels_ * 1000 / rate_);
  }

  // The sound in the device's format; null when there is nothing to play.
  Mix_Chunk* Chunk() {
    if (!gDevice.open || pcm_.empty()) return nullptr;
    if (chunk_ && chunkGeneration_ == gDevice.generation) return chunk_;
    DropChunk();
    Uint8* bytes = reinterpret_cast<Uint8*>(pcm_.data());
    std::size_t size = pcm_.size() * sizeof(Sint16);
    if (gDevice.format != AUDIO_S16SYS || gDevice.channels != channels_ || gDevice.freq != rate_) {
      if (!Convert()) return nullptr;
      bytes = converted_.data();
      size = converted_.size();
    }
    chunk_ = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(size));
    chunkGeneration_ = gDevice.generation;
    return chunk_;
  }

  void DropChunk() {
    if (chunk_) Mix_FreeChunk(chunk_);  // the buffer stays ours
    chunk_ = nullptr;
    converted_.clear();
  }

 private:
  // In slices: one huge put makes the stream's queue churn the heap.
  bool Convert() {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, channels_, rate_, gDevice.format,
                                                 gDevice.channels, gDevice.freq);
    if (!stream) return false;
    converted_.clear();
    const std::size_t slice = 16384 * static_cast<std::size_t>(channels_);
    bool ok = true;
    auto drain = [&] {
      int available = SDL_AudioStreamAvailable(stream);
      if (available <= 0) return;
      std::size_t at = converted_.size();
      converted_.resize(at + static_cast<std::size_t>(available));
      int got = SDL_AudioStreamGet(stream, converted_.data() + at, available);
      converted_.resize(at + static_cast<std::size_t>(std::max(got, 0)));
    };
    for (std::size_t at = 0; ok && at < pcm_.size(); at += slice) {
      std::size_t count = std::min(slice, pcm_.size() - at);
      ok = SDL_AudioStreamPut(stream, pcm_.data() + at, static_cast<int>(count * sizeof(Sint16))) ==
           0;
      drain();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    drain();
    SDL_FreeAudioStream(stream);
    return ok && !converted_.empty();
  }

  std::string path_;
  bool loop_;
  std::vector<Sint16> pcm_;  // interleaved, as decoded
  int channels_;
  int rate_;
  std::vector<Uint8> converted_;
  Mix_Chunk* chunk_ = nullptr;
  unsigned chunkGeneration_ = 0;
};

int MixerVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // NaN too
  if (volume >= 1.0f) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

class ChannelImpl : public Channel {
 public:
  ChannelImpl(SoundRef source, float volume, int mixer, std::uint64_t play)
      : source_(std::move(source)),
        volume_(volume),
        mixer_(mixer),
        play_(play),
        started_(Millisecs()) {}

  void SetVolume(float volume) override {
    volume_ = volume;
    if (Mine()) Mix_Volume(mixer_, MixerVolume(volume));
  }
  float Volume() const override { return volume_; }
  void Stop() override {
    if (Mine()) Mix_HaltChannel(mixer_);
    stopped_ = true;
  }
  bool Playing() const override {
    if (stopped_ || !source_) return false;
    if (mixer_ >= 0) return Mine() && Mix_Playing(mixer_) != 0;
    // No device: the sound "plays" for as long as it lasts.
    if (source_->Looping()) return true;
    auto* sound = static_cast<SoundImpl*>(source_.get());
    return MsSince(started_) < sound->DurationMs();
  }
  const SoundRef& Source() const override { return source_; }

 private:
  bool Mine() const {
    return !stopped_ && mixer_ >= 0 && gDevice.open &&
           static_cast<std::size_t>(mixer_) < gSlots.size() && gSlots[mixer_].play == play_;
  }

  SoundRef source_;
  float volume_;
  int mixer_;  // -1: not on the mixer
  std::uint64_t play_;
  std::uint32_t started_;
  bool stopped_ = false;
};

// Plays nothing and ignores Stop and SetVolume.
class PlaceholderChannel : public Channel {
 public:
  void SetVolume(float) override {}
  float Volume() const override { return 0.0f; }
  void Stop() override {}
  bool Playing() const override { return false; }
  const SoundRef& Source() const override { return none_; }

 private:
  SoundRef none_;
};

// A channel that plays nothing now: reuses it, or grows the pool.
int FreeMixerChannel() {
  int count = Mix_AllocateChannels(-1);
  for (int i = 0; i < count; ++i) {
    if (!Mix_Playing(i)) return i;
  }
  int grown = Mix_AllocateChannels(std::max(count * 2, kFirstChannels));
  if (grown <= count) return -1;
  gSlots.resize(static_cast<std::size_t>(grown));
  return count;
}

std::shared_ptr<SoundImpl> Decode(const std::string& path, bool loop) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return nullptr;
  vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    ov_clear(&file);
    return nullptr;
  }
  const int channels = info->channels;
  const int rate = static_cast<int>(info->rate);
  std::vector<Sint16> pcm;
  ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0) pcm.reserve(static_cast<std::size_t>(total) * channels);
  const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  char buffer[16384];
  bool failed = false;
  for (;;) {
    int link = 0;
    long got = ov_read(&file, buffer, sizeof buffer, bigEndian, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on
    if (got < 0) {
      failed = pcm.empty();
      break;
    }
    vorbis_info* linkInfo = ov_info(&file, link);
    if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != rate) break;
    auto* samples = reinterpret_cast<const Sint16*>(buffer);
    pcm.insert(pcm.end(), samples, samples + got / 2);
  }
  ov_clear(&file);
  if (failed) return nullptr;
  return std::make_shared<SoundImpl>(path, loop, std::move(pcm), channels, rate);
}

}  // namespace

SoundRef LoadSound(const std::string& path, bool loop) {
  InitAudio();
  auto sound = Decode(path, loop);
  if (sound) sound->Chunk();  // convert now, under the loading screen, not at the first play
  return sound;
}

ChannelRef PlaySound(const SoundRef& sound, float volume) {
  InitAudio();
  auto impl = std::static_pointer_cast<SoundImpl>(sound);
  Mix_Chunk* chunk = impl ? impl->Chunk() : nullptr;
  if (!chunk) return std::make_shared<ChannelImpl>(sound, volume, -1, 0);

  // Let go of the sounds that have finished.
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    if (gSlots[i].sound && !Mix_Playing(static_cast<int>(i))) gSlots[i].sound.reset();
  }
  int mixer = FreeMixerChannel();
  if (mixer < 0) return std::make_shared<ChannelImpl>(sound, volume, -1, 0);
  Mix_Volume(mixer, MixerVolume(volume));
  if (Mix_PlayChannel(mixer, chunk, impl->Looping() ? -1 : 0) < 0) {
    return std::make_shared<ChannelImpl>(sound, volume, -1, 0);
  }
  gSlots[mixer] = Slot{++gLastPlay, impl};
  return std::make_shared<ChannelImpl>(sound, volume, mixer, gLastPlay);
}

ChannelRef SilentChannel() { return std::make_shared<PlaceholderChannel>(); }

bool AudioAvailable() {
  InitAudio();
  return gDevice.open;
}

void InitAudio() {
  if (gDevice.tried) return;
  gDevice.tried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no driver: silent
  gDevice.sdlAudio = true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
    Mix_CloseAudio();
    return;
  }
  gDevice.open = true;
  gDevice.freq = freq;
  gDevice.format = format;
  gDevice.channels = channels;
  ++gDevice.generation;
  gSlots.assign(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)), Slot{});
}

void ShutdownAudio() {
  if (gDevice.open) {
    Mix_HaltChannel(-1);
    for (auto& slot : gSlots) {
      if (slot.sound) slot.sound->DropChunk();
    }
    gSlots.clear();
    Mix_CloseAudio();
  }
  if (gDevice.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsigned generation = gDevice.generation;
  gDevice = Device{};
  gDevice.generation = generation;
}

}  // namespace plat
