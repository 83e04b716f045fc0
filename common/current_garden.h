// The garden file the editor has open and the name it goes by. The saves
// manager owns these; the editor and the gallery, which sit below it, reach
// them through this base.
#pragma once

#include <string>

class TCurrentGarden {
 public:
  // The newest owner is the current one (there is one, made at start-up).
  TCurrentGarden();
  virtual ~TCurrentGarden();
  TCurrentGarden(const TCurrentGarden&) = delete;
  TCurrentGarden& operator=(const TCurrentGarden&) = delete;

  std::string currentPath;  // garden file last loaded, relative to myDocsFolder
  std::string currentName;  // garden name of the garden being edited
};

// The saves manager (`savesMgr`) seen as the owner of the current garden.
extern TCurrentGarden* currentGarden;
