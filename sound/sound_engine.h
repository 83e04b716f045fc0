// Named effects, music tracks and ambient sound packs, played at the effect
// and music volumes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

// One named effect, loaded once at registration.
class TGameSound {
 public:
  plat::SoundRef sound;  // null when loading failed
  std::string name;

  // Loads bundleDir + path; flags 0 plays once, 1 loops.
  static std::unique_ptr<TGameSound> Create(const std::string& path, const std::string& name,
                                            int flags);
};

// One named music track; loaded anew each time it is played.
class TGameMusic {
 public:
  std::string path;
  std::string name;

  static std::unique_ptr<TGameMusic> Create(const std::string& path, const std::string& name);
};

// A folder of sounds, one of them picked at random per play.
class TGameSoundPack {
 public:
  std::vector<plat::SoundRef> sounds;  // listing order; null where a file failed to load
  std::string name;

  // Lists bundleDir + dir; a folder that can't be listed ends the program.
  static std::unique_ptr<TGameSoundPack> Create(const std::string& dir, const std::string& name);
  void Play(float volume);
};

class TSoundEngine {
 public:
  TSoundEngine();
  virtual ~TSoundEngine() = default;

  plat::ChannelRef musicChannel;  // the silent placeholder until the first track
  float sfxVolume = 0.5f;
  float musicChannelVolume = 0;  // half the music volume
  float musicVolume = 0;         // used by the sound packs
  std::vector<std::unique_ptr<TGameSound>> sfxList;
  std::vector<std::unique_ptr<TGameMusic>> musicList;
  std::vector<std::unique_ptr<TGameSoundPack>> packList;
  int effectsEnabled = 1;

  virtual void Update(float sfxVol, float musVol);
  virtual void AddSfx(const std::string& path, const std::string& name);
  virtual void AddMusic(const std::string& path, const std::string& name);
  virtual void AddSoundPack(const std::string& dir, const std::string& name);
  virtual void PlaySfx(const std::string& name);
  virtual void PlayMusic(const std::string& name);
  virtual void PlaySoundPack(const std::string& name);
  virtual void StopMusic();
  virtual void SfxOn();
  virtual void SfxOff();
};

// Tests: called after every sound the engine starts (effects, tracks and
// pack sounds; entries without a sound start nothing). nullptr removes it.
using SoundPlayHook = std::function<void(const plat::SoundRef& sound, float volume)>;
void SetSoundPlayHook(SoundPlayHook hook);

extern TSoundEngine* soundEngine;
