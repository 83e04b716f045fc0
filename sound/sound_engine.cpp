/*
 * Keeps lists of named effects, music tracks and sound packs and plays them by name through one
 * shared music channel and fire-and-forget effect channels. Registration (AddSfx, AddMusic,
 * AddSoundPack) builds the entries: effects and pack files are decoded once, while tracks keep
 * only a path and are opened on each PlayMusic. Update turns the two volume sliders into the
 * stored volumes and applies the music one to the running channel at once. Every start goes
 * through Start, so the test hook sees effects, tracks and pack sounds alike.
 */
#include "sound/sound_engine.h"

#include "common/globals.h"
#include "platform/files.h"
#include "platform/system.h"

TSoundEngine* soundEngine = nullptr;

namespace {

// Empty until SetSoundPlayHook is called; Start tests it before each call.
SoundPlayHook playHook;

// Every sound goes through here so tests can see what was played.
plat::ChannelRef Start(const plat::SoundRef& sound, float volume) {
  plat::ChannelRef channel = plat::PlaySound(sound, volume);
  // PlaySound is called even for a null sound, but the hook only hears real ones.
  if (sound && playHook) playHook(sound, volume);
  return channel;
}

// The text after the last "." when no "/" follows it.
std::string Extension(const std::string& path) {
  // Takes the last dot in the whole path; "sfx/a.b/c" gives "" because a slash follows it, and
  // "x.OGG" gives "OGG", which the pack loader then skips.
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  return path.substr(dot + 1);
}

// Slider values under 5 percent count as off.
float AboveThreshold(float v) { return v >= 0.05f ? v : 0.0f; }

}  // namespace

void SetSoundPlayHook(SoundPlayHook hook) { playHook = std::move(hook); }

std::unique_ptr<TGameSound> TGameSound::Create(const std::string& path, const std::string& name,
                                               int flags) {
  auto s = std::make_unique<TGameSound>();
  s->name = name;
  // flags is passed on as a bool, so any non-zero value counts as 1. A failed load still returns
  // the entry with its name, so later lookups find it and play nothing.
  s->sound = plat::LoadSound(bundleDir + path, flags != 0);
  if (!s->sound) plat::Notify("Nie mozna zaladowac " + path);
  return s;
}

std::unique_ptr<TGameMusic> TGameMusic::Create(const std::string& path, const std::string& name) {
  auto m = std::make_unique<TGameMusic>();
  m->path = path;
  m->name = name;
  return m;
}

std::unique_ptr<TGameSoundPack> TGameSoundPack::Create(const std::string& dir,
                                                       const std::string& name) {
  auto pack = std::make_unique<TGameSoundPack>();
  pack->name = name;
  const auto entries = plat::ReadDir(bundleDir + dir);
  if (!entries) plat::RuntimeError("failed to read current directory");
  for (const std::string& entry : *entries) {
    // The extension is taken from dir + "/" + entry, so a dot in the folder name never counts as
    // the file's extension.
    if (Extension(dir + "/" + entry) != "ogg") continue;
    // A file that doesn't decode stays as a silent entry.
    pack->sounds.push_back(plat::LoadSound(bundleDir + dir + "/" + entry, false));
  }
  return pack;
}

void TGameSoundPack::Play(float volume) {
  // Without this, an empty pack would ask plat::Rand for an upper bound of -1.
  if (sounds.empty()) return;
  const int i = plat::Rand(0, static_cast<int>(sounds.size()) - 1);
  Start(sounds[i], volume);
}

// Starting with a silent channel lets Update and StopMusic call through musicChannel before any
// track has played.
TSoundEngine::TSoundEngine() : musicChannel(plat::SilentChannel()) {}

void TSoundEngine::Update(float sfxVol, float musVol) {
  sfxVolume = AboveThreshold(sfxVol);
  // Example: musVol 0.8 gives a channel volume of 0.4 and a pack volume of 0.8; musVol 0.04 gives
  // 0 for both.
  musicChannelVolume = musVol >= 0.05f ? musVol / 2 : 0.0f;
  musicVolume = AboveThreshold(musVol);
  musicChannel->SetVolume(musicChannelVolume);
}

void TSoundEngine::AddSfx(const std::string& path, const std::string& name) {
  sfxList.push_back(TGameSound::Create(path, name, 0));
}

void TSoundEngine::AddMusic(const std::string& path, const std::string& name) {
  musicList.push_back(TGameMusic::Create(path, name));
}

void TSoundEngine::AddSoundPack(const std::string& dir, const std::string& name) {
  packList.push_back(TGameSoundPack::Create(dir, name));
}

void TSoundEngine::PlaySfx(const std::string& name) {
  // Returns before the lookup, so an unknown name goes unreported while effects are off or muted.
  if (effectsEnabled == 0 || sfxVolume == 0) return;
  for (const auto& sfx : sfxList) {
    if (sfx->name == name) {
      Start(sfx->sound, sfxVolume);
      return;
    }
  }
  plat::Notify("Nie mozna znalesc dzwieku " + name);
}

void TSoundEngine::PlayMusic(const std::string& name) {
  for (const auto& track : musicList) {
    if (track->name != name) continue;
    // The track is opened from disk each time; on failure the notice is shown but the old music is
    // still stopped.
    plat::SoundRef sound = plat::OpenMusic(bundleDir + track->path);
    if (!sound) plat::Notify("Nie mozna zaladowac " + track->path);
    musicChannel->Stop();
    musicChannel = Start(sound, musicChannelVolume);
    return;
  }
  plat::Notify("Nie mozna znalesc dzwieku " + name);
}

void TSoundEngine::PlaySoundPack(const std::string& name) {
  for (const auto& pack : packList) {
    if (pack->name == name) {
      // Packs play at the music volume and ignore effectsEnabled, so SfxOff does not silence them.
      pack->Play(musicVolume);
      return;
    }
  }
  plat::Notify("Nie mozna znalesc dzwieku " + name);
}

void TSoundEngine::StopMusic() { musicChannel->Stop(); }

void TSoundEngine::SfxOn() { effectsEnabled = 1; }

void TSoundEngine::SfxOff() { effectsEnabled = 0; }
