// Ogg Vorbis sounds decoded with libvorbisfile and played on SDL2_mixer
// channels. Without an audio device everything still loads and "plays"
// silently, so the game's logic is the same.
#pragma once

#include <memory>
#include <string>

namespace plat {

class Sound {
 public:
  virtual ~Sound() = default;
  virtual const std::string& Path() const = 0;
  virtual bool Looping() const = 0;
};
using SoundRef = std::shared_ptr<Sound>;

// Null when the file can't be read or decoded.
SoundRef LoadSound(const std::string& path, bool loop);
// A looping track decoded from its file while it plays, so that starting it
// costs no decoding; null when the file is not Ogg Vorbis. One track plays
// at a time: starting another stops the one before.
SoundRef OpenMusic(const std::string& path);

class Channel {
 public:
  virtual ~Channel() = default;
  virtual void SetVolume(float volume) = 0;  // 0..1; above 1 plays at full
  virtual float Volume() const = 0;
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
  virtual const SoundRef& Source() const = 0;  // null for the placeholder
};
using ChannelRef = std::shared_ptr<Channel>;

// Starts the sound on a new channel (the pool grows; an earlier sound is
// never cut). A null sound gives a channel that plays nothing.
ChannelRef PlaySound(const SoundRef& sound, float volume);
// Plays nothing; Stop and SetVolume do nothing.
ChannelRef SilentChannel();

bool AudioAvailable();
// Opens the device if it isn't open yet (PlaySound does so on demand).
void InitAudio();
void ShutdownAudio();

}  // namespace plat
