// The option globals and the documents folder, taken before a test changes
// them and put back after it.
#pragma once

#include <string>

#include "common/globals.h"

struct SavedOptions {
  void Take() {
    docs = myDocsFolder;
    full = fullScreen;
    sound = soundVol;
    music = musicVol;
    help = helpShow;
    name = userName;
  }
  void Restore() const {
    myDocsFolder = docs;
    fullScreen = full;
    soundVol = sound;
    musicVol = music;
    helpShow = help;
    userName = name;
  }

  std::string docs;
  int full = 0;
  float sound = 0, music = 0;
  int help = 0;
  std::string name;
};
