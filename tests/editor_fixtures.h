// Shared helpers of the editor screens' tests: solid fixture pictures and a
// sound engine that records what it is asked to play.
#pragma once

#include <string>
#include <vector>

#include "sound/sound_engine.h"
#include "support/screen.h"

namespace editortest {

// A w x h PNG of one colour at root + "/" + rel, folders made as needed.
inline void SolidPng(const std::string& root, const std::string& rel, int w, int h, int r, int g,
                     int b, int a = 255) {
  testsupport::WriteSolidPng(root + "/" + rel, w, h, {r, g, b, a});
}

// Plays nothing; remembers the names, in order.
class RecordingSoundEngine : public TSoundEngine {
 public:
  void PlaySfx(const std::string& name) override {
    if (effectsEnabled != 0) sfx.push_back(name);
  }
  void PlayMusic(const std::string& name) override { music.push_back(name); }
  void PlaySoundPack(const std::string& name) override { packs.push_back(name); }

  int Count(const std::vector<std::string>& list, const std::string& name) const {
    int n = 0;
    for (const std::string& s : list) n += s == name;
    return n;
  }

  std::vector<std::string> sfx;
  std::vector<std::string> music;
  std::vector<std::string> packs;
};

}  // namespace editortest
