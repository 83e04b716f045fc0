// One saved garden as the saves browser lists it: thumbnail, file, name,
// grid cell and whether it has been sent to the online gallery.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

class TSave {
 public:
  plat::ImageRef image;  // the garden thumbnail; null when it can't be loaded
  std::string path;      // the garden file relative to myDocsFolder, e.g. data/save3.sav
  std::string name;      // first line of the garden file
  int x = 0;             // grid cell before scrolling
  int y = 0;
  // What stands at the online marker's path: 0 nothing, 1 a file, 2 a
  // folder. Anything but 0 means the garden has been sent.
  int online = 0;

  // A record read from the files of the garden at path.
  static std::unique_ptr<TSave> Add(const std::string& path, int x, int y);
  // Marks the garden as sent: an empty marker file, and online = 1 even
  // when the file can't be made.
  void SetOnline();

  // myDocsFolder + "/" + path without its extension (the text from the
  // last "." unless a "/" follows it): the garden base.
  std::string Base() const;
};
