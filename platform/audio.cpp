#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/prefetch_internal.h"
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
  SoundImpl(std::string path, bool loop, std::vector<Uint8> pcm, int channels, int rate)
      : path_(std::move(path)),
        loop_(loop),
        bytes_(std::move(pcm)),
        channels_(channels),
        rate_(rate) {}
  ~SoundImpl() override { DropChunk(); }

  const std::string& Path() const override { return path_; }
  bool Looping() const override { return loop_; }

  std::uint32_t DurationMs() const {
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8) *
                                   static_cast<std::size_t>(channels_);
    if (frameBytes == 0 || rate_ <= 0) return 0;
    return static_cast<std::uint32_t>(bytes_.size() / frameBytes * 1000 / rate_);
  }

  // The sound in the device's format; null when there is nothing to play.
  // The samples are held once: converted in place for the device.
  Mix_Chunk* Chunk() {
    if (!gDevice.open || bytes_.empty()) return nullptr;
    if (chunk_ && chunkGeneration_ == gDevice.generation) return chunk_;
    DropChunk();
    if (format_ != gDevice.format || channels_ != gDevice.channels || rate_ != gDevice.freq) {
      if (!Convert()) return nullptr;
    }
    chunk_ = Mix_QuickLoad_RAW(bytes_.data(), static_cast<Uint32>(bytes_.size()));
    chunkGeneration_ = gDevice.generation;
    return chunk_;
  }

  void DropChunk() {
    if (chunk_) Mix_FreeChunk(chunk_);  // the buffer stays ours
    chunk_ = nullptr;
  }

 private:
  // In slices: one huge put makes the stream's queue churn the heap.
  bool Convert() {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(format_, static_cast<Uint8>(channels_), rate_, gDevice.format,
                           static_cast<Uint8>(gDevice.channels), gDevice.freq);
    if (!stream) return false;
    std::vector<Uint8> converted;
    const std::size_t slice = 32768 * static_cast<std::size_t>(channels_);
    bool ok = true;
    auto drain = [&] {
      int available = SDL_AudioStreamAvailable(stream);
      if (available <= 0) return;
      std::size_t at = converted.size();
      converted.resize(at + static_cast<std::size_t>(available));
      int got = SDL_AudioStreamGet(stream, converted.data() + at, available);
      converted.resize(at + static_cast<std::size_t>(std::max(got, 0)));
    };
    for (std::size_t at = 0; ok && at < bytes_.size(); at += slice) {
      std::size_t count = std::min(slice, bytes_.size() - at);
      ok = SDL_AudioStreamPut(stream, bytes_.data() + at, static_cast<int>(count)) == 0;
      drain();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    drain();
    SDL_FreeAudioStream(stream);
    if (!ok || converted.empty()) return false;
    converted.shrink_to_fit();
    bytes_ = std::move(converted);
    format_ = gDevice.format;
    channels_ = gDevice.channels;
    rate_ = gDevice.freq;
    return true;
  }

  std::string path_;
  bool loop_;
  std::vector<Uint8> bytes_;  // interleaved samples in format_
  Uint16 format_ = AUDIO_S16SYS;
  int channels_;
  int rate_;
  Mix_Chunk* chunk_ = nullptr;
  unsigned chunkGeneration_ = 0;
};

int MixerVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // NaN too
  if (volume >= 1.0f) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// A streamed track: only its name is held; it is decoded as it plays.
class MusicImpl : public Sound {
 public:
  explicit MusicImpl(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const override { return path_; }
  bool Looping() const override { return true; }

 private:
  std::string path_;
};

// The playing track, decoded by libvorbisfile on the mixer's thread a
// callback's worth at a time and converted to the device's format. The
// game's thread touches it only while it is unhooked from the mixer.
class MusicStream {
 public:
  static std::unique_ptr<MusicStream> Open(const std::string& path, float volume) {
    auto m = std::unique_ptr<MusicStream>(new MusicStream);
    if (ov_fopen(path.c_str(), &m->file_) != 0) return nullptr;
    m->opened_ = true;
    vorbis_info* info = ov_info(&m->file_, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) return nullptr;
    m->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels),
                                     static_cast<int>(info->rate), gDevice.format,
                                     static_cast<Uint8>(gDevice.channels), gDevice.freq);
    if (!m->convert_) return nullptr;
    m->SetVolume(volume);
    return m;
  }
  ~MusicStream() {
    if (convert_) SDL_FreeAudioStream(convert_);
    if (opened_) ov_clear(&file_);
  }

  void SetVolume(float volume) { volume_ = MixerVolume(volume); }

  // The mixer has filled `out` with silence; the track is mixed over it.
  static void SDLCALL Fill(void* self, Uint8* out, int len) {
    auto* m = static_cast<MusicStream*>(self);
    while (SDL_AudioStreamAvailable(m->convert_) < len && m->Decode()) {
    }
    m->buffer_.resize(static_cast<std::size_t>(len));
    const int got = SDL_AudioStreamGet(m->convert_, m->buffer_.data(), len);
    if (got > 0) {
      SDL_MixAudioFormat(out, m->buffer_.data(), gDevice.format, static_cast<Uint32>(got),
                         m->volume_.load());
    }
  }

 private:
  MusicStream() = default;

  // One piece of the track into the converter, back at its start at the
  // end; false once nothing more can come (a broken or empty file).
  bool Decode() {
    char pcm[8192];
    for (int tries = 0; tries < 4; ++tries) {
      int link = 0;
      const long got =
          ov_read(&file_, pcm, sizeof pcm, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &link);
      if (got > 0) return SDL_AudioStreamPut(convert_, pcm, static_cast<int>(got)) == 0;
      if (got == 0 && ov_pcm_seek(&file_, 0) != 0) return false;
      // A hole in the data (got < 0) is skipped, as a player would.
    }
    return false;
  }

  OggVorbis_File file_{};
  bool opened_ = false;
  SDL_AudioStream* convert_ = nullptr;
  std::atomic<int> volume_{0};
  std::vector<Uint8> buffer_;
};

// The track on the mixer's music hook.
struct MusicSlot {
  std::uint64_t play = 0;
  std::unique_ptr<MusicStream> stream;
};
MusicSlot gMusic;

// Takes the track off the mixer; the hook's call in progress, if any, ends first.
void UnhookMusic() {
  if (gDevice.open) Mix_HookMusic(nullptr, nullptr);
  gMusic.stream.reset();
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

class MusicChannel : public Channel {
 public:
  MusicChannel(SoundRef source, float volume, std::uint64_t play, bool onMixer)
      : source_(std::move(source)), volume_(volume), play_(play), onMixer_(onMixer) {}

  void SetVolume(float volume) override {
    volume_ = volume;
    if (Mine()) gMusic.stream->SetVolume(volume);
  }
  float Volume() const override { return volume_; }
  void Stop() override {
    if (Mine()) UnhookMusic();
    stopped_ = true;
  }
  bool Playing() const override {
    if (stopped_ || gMusic.play != play_) return false;
    // Without a device the track "plays" until stopped, as it loops.
    return onMixer_ ? Mine() : true;
  }
  const SoundRef& Source() const override { return source_; }

 private:
  bool Mine() const {
    return !stopped_ && onMixer_ && gDevice.open && gMusic.play == play_ && gMusic.stream;
  }

  SoundRef source_;
  float volume_;
  std::uint64_t play_;
  bool onMixer_;
  bool stopped_ = false;
};

ChannelRef PlayMusicStream(const SoundRef& sound, const std::shared_ptr<MusicImpl>& music,
                           float volume) {
  UnhookMusic();
  gMusic.play = ++gLastPlay;
  bool onMixer = false;
  if (gDevice.open) {
    // Opening reads only the headers: starting a track costs no frame.
    gMusic.stream = MusicStream::Open(music->Path(), volume);
    if (gMusic.stream) {
      Mix_HookMusic(&MusicStream::Fill, gMusic.stream.get());
      onMixer = true;
    }
  }
  return std::make_shared<MusicChannel>(sound, volume, gMusic.play, onMixer);
}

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
  std::vector<Uint8> pcm;
  ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0) pcm.reserve(static_cast<std::size_t>(total) * channels * sizeof(Sint16));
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
    pcm.insert(pcm.end(), buffer, buffer + got);
  }
  ov_clear(&file);
  if (failed) return nullptr;
  return std::make_shared<SoundImpl>(path, loop, std::move(pcm), channels, rate);
}

}  // namespace

namespace prefetchi {
std::shared_ptr<void> DecodeSoundOnce(const std::string& path) { return Decode(path, false); }
}  // namespace prefetchi

SoundRef LoadSound(const std::string& path, bool loop) {
  InitAudio();
  std::shared_ptr<SoundImpl> sound;
  std::shared_ptr<void> ahead;
  if (!loop && prefetchi::Take(path, ahead)) {
    sound = std::static_pointer_cast<SoundImpl>(ahead);
  } else {
    sound = Decode(path, loop);
  }
  if (sound) sound->Chunk();  // convert now, under the loading screen, not at the first play
  return sound;
}

SoundRef OpenMusic(const std::string& path) {
  InitAudio();
  // Only the headers are read now, so a file that isn't a track is told at once.
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return nullptr;
  vorbis_info* info = ov_info(&file, -1);
  const bool usable = info && info->channels > 0 && info->rate > 0;
  ov_clear(&file);
  if (!usable) return nullptr;
  return std::make_shared<MusicImpl>(path);
}

ChannelRef PlaySound(const SoundRef& sound, float volume) {
  InitAudio();
  if (auto music = std::dynamic_pointer_cast<MusicImpl>(sound)) {
    return PlayMusicStream(sound, music, volume);
  }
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
  // The mixer's thread must stop before the sounds it plays are destroyed
  // with the program's other statics.
  static const bool closesAtExit = std::atexit([] { ShutdownAudio(); }) == 0;
  (void)closesAtExit;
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
    UnhookMusic();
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
