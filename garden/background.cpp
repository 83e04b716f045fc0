#include "garden/background.h"

#include "common/globals.h"
#include "platform/system.h"

TBgManager* bgManager = nullptr;

std::unique_ptr<TBackground> TBackground::Create(const std::string& path) {
  auto bg = std::make_unique<TBackground>();
  bg->grassPaths = {path + "/1.jpg", path + "/2.jpg", path + "/3.jpg"};
  bg->maskPath = path + "/mask.png";
  bg->path = path;
  return bg;
}

// Only the files' headers are read here: a layout missing a picture is
// known at once, while its pixels are decoded (on another thread) only for
// a layout that is shown.
void TBgManager::LoadCurrent(bool shown) {
  // Let the old pictures go before reading the new ones.
  image.reset();
  mask.reset();
  image = plat::OpenImage(bundleDir + current->grassPaths[0], plat::kNoImageFlags, shown);
  mask = plat::OpenImage(bundleDir + current->maskPath, plat::kNoImageFlags, shown);
}

void TBgManager::AddBackground(const std::string& path) {
  backgrounds.push_back(TBackground::Create(path));
  count = static_cast<int>(backgrounds.size());
  current = backgrounds.back().get();
  // Start-up registers every layout in turn, keeping the last.
  LoadCurrent(false);
}

void TBgManager::LoadBackground(const std::string& path) {
  for (const auto& bg : backgrounds) {
    if (bg->path == path) {
      current = bg.get();
      LoadCurrent(true);
    }
  }
}

int TBgManager::SetGrass(int i, int force) {
  if (force == 0 && i == grassIndex) return 0;
  if (i < 0 || i > 2) {
    plat::Notify("Trawsko musi miec numery od 0 do 2");
    return 0;
  }
  grassIndex = i;
  image.reset();
  image = plat::OpenImage(bundleDir + current->grassPaths[i], plat::kNoImageFlags, true);
  if (!image) plat::Notify("Cos sie wywala przy ladowaniu " + current->grassPaths[i]);
  return 1;
}

void TBgManager::DrawBackground() {
  if (!image) {
    plat::Notify("Nie zaladowano zadnego tla");
    plat::EndProgram(1);
  }
  plat::DrawImage(image, 0, 0, 0);
}
