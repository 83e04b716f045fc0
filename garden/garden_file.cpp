// The garden file and its thumbnail.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "common/current_garden.h"
#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/garden_text.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "sound/sound_engine.h"

namespace {

std::string NextFreeBase() {
  for (int n = 1;; ++n) {
    const std::string base = "data/save" + std::to_string(n);
    if (plat::FileType(myDocsFolder + "/" + base + ".sav") == plat::kFileNone) return base;
  }
}

// The current frame, a quarter of its size, opaque so that loading it
// masked later shows every pixel, written beside the thumbnail at path.
// Returns that temporary file, or "" when it could not be written.
std::string WriteThumbnailBeside(const std::string& path) {
  plat::PixmapRef frame = plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight);
  plat::PixmapRef thumb = frame ? plat::ResizePixmap(*frame, 256, 192) : nullptr;
  if (!thumb) {
    std::cerr << "Could not grab the garden thumbnail for " << path << "\n";
    return {};
  }
  for (std::size_t i = 3; i < thumb->rgba.size(); i += 4) thumb->rgba[i] = 255;
  thumb->hasAlpha = false;
  const std::string tmp = path + ".tmp";
  if (!plat::SavePixmapPNG(*thumb, tmp, 5)) {
    plat::DeleteFile(tmp);
    std::cerr << "Could not write the garden thumbnail " << path << "\n";
    return {};
  }
  return tmp;
}

}  // namespace

int TGarden::SaveObjects(const std::string& name, const std::string& base) {
  const std::string where = base.empty() ? NextFreeBase() : base;
  const std::string stem = myDocsFolder + "/" + where;
  saveFailure.clear();

  plat::Cls();
  plat::SetColor(255, 255, 255);
  plat::SetAlpha(1.0f);
  bgManager->DrawBackground();
  DrawObjects();
  plat::SetColor(255, 255, 255);
  const std::string thumbnail = WriteThumbnailBeside(stem + ".png");

  TGardenText text;
  text.name = name;
  text.layout = bgManager->current ? bgManager->current->path : std::string();
  text.grass = bgManager->grassIndex;
  for (const TObject& o : objects) {
    text.objects.push_back({o.brush ? o.brush->id : 0, o.CentreX(), o.CentreY()});
  }
  // The garden file decides. When it fails the files there stay as they
  // were: the new thumbnail is dropped and a sent garden stays marked.
  if (!plat::WriteFileAtomic(stem + ".sav", WriteGardenText(text))) {
    saveFailure = std::strerror(errno);
    std::cerr << "Could not write the garden file " << stem << ".sav: " << saveFailure << "\n";
    if (!thumbnail.empty()) plat::DeleteFile(thumbnail);
    return 1;
  }
  if (!thumbnail.empty() && !plat::RenameFile(thumbnail, stem + ".png")) {
    plat::DeleteFile(thumbnail);
    std::cerr << "Could not write the garden thumbnail " << stem << ".png\n";
  }
  plat::DeleteFile(stem + ".ol");
  return 0;
}

int TGarden::LoadObjects(const std::string& name) {
  soundEngine->SfxOff();
  objects.clear();
  // A file that can't be opened reads as an empty one.
  const TGardenText text = ReadGardenFile(myDocsFolder + "/" + name).value_or(TGardenText());
  currentGarden->currentPath = name;
  currentGarden->currentName = text.name;
  bgManager->LoadBackground(text.layout);
  // A message box in full screen would end the game, so a damaged index
  // from a downloaded file quietly becomes 0.
  const int grass = text.grass < 0 || text.grass > 2 ? 0 : text.grass;
  bgManager->SetGrass(grass, 1);
  // Appended as read, then one stable sort into the depth order: objects
  // that compare equal keep their file order, as placing them one by one
  // would, without an insertion into the list per line.
  objects.reserve(text.objects.size());
  for (const TGardenLine& o : text.objects) {
    palette->selectBrush(o.id);
    TBrush* b = palette->current;
    if (!b) continue;
    PlayGardenSound(b->id);  // effects are off: silent
    // A brush missing a picture (a damaged install) is kept all the same,
    // drawn and hit as nothing, so saving again loses none of the objects
    // read; the editor places none past the most a file opens with.
    objects.push_back(TObject::Create(o.x, o.y, b));
  }
  std::stable_sort(objects.begin(), objects.end(), [](const TObject& a, const TObject& b) {
    return TObject::CompareObjects(a, b) < 0;
  });
  palette->selectBrush(0);
  soundEngine->SfxOn();
  return 0;
}
