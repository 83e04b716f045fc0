// The garden file and its thumbnail.
#include <cctype>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "common/current_garden.h"
#include "common/globals.h"
#include "common/strings.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "sound/sound_engine.h"

namespace {

// Leading blanks, an optional sign, digits up to the first other character.
// Garden files come from the gallery too, so out-of-range numbers saturate.
int TextToInt(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v <= -kMin) v = v * 10 + (s[i] - '0');  // stays far inside int64
  }
  if (negative) v = -v;
  if (v > kMax) return static_cast<int>(kMax);
  if (v < kMin) return static_cast<int>(kMin);
  return static_cast<int>(v);
}

std::string NextFreeBase() {
  for (int n = 1;; ++n) {
    const std::string base = "data/save" + std::to_string(n);
    if (plat::FileType(myDocsFolder + "/" + base + ".sav") == plat::kFileNone) return base;
  }
}

// The current frame, a quarter of its size, opaque so that loading it
// masked later shows every pixel.
void WriteThumbnail(const std::string& path) {
  plat::PixmapRef frame = plat::GrabPixmap(0, 0, plat::kScreenWidth, plat::kScreenHeight);
  plat::PixmapRef thumb = frame ? plat::ResizePixmap(*frame, 256, 192) : nullptr;
  if (!thumb) {
    std::cerr << "Could not grab the garden thumbnail for " << path << "\n";
    return;
  }
  for (std::size_t i = 3; i < thumb->rgba.size(); i += 4) thumb->rgba[i] = 255;
  thumb->hasAlpha = false;
  // Written beside the old one and renamed over it, so a failed write keeps it.
  const std::string tmp = path + ".tmp";
  if (!plat::SavePixmapPNG(*thumb, tmp, 5) || !plat::RenameFile(tmp, path)) {
    plat::DeleteFile(tmp);
    std::cerr << "Could not write the garden thumbnail " << path << "\n";
  }
}

}  // namespace

int TGarden::SaveObjects(const std::string& name, const std::string& base) {
  const std::string where = base.empty() ? NextFreeBase() : base;
  const std::string stem = myDocsFolder + "/" + where;

  plat::Cls();
  plat::SetColor(255, 255, 255);
  plat::SetAlpha(1.0f);
  bgManager->DrawBackground();
  DrawObjects();
  plat::SetColor(255, 255, 255);

  plat::DeleteFile(stem + ".ol");
  WriteThumbnail(stem + ".png");

  plat::LineWriter out;
  out.WriteLine(name);
  out.WriteLine(bgManager->current ? bgManager->current->path : std::string());
  out.WriteLine(std::to_string(bgManager->grassIndex));
  for (const TObject& o : objects) {
    out.WriteLine(std::to_string(o.brush ? o.brush->id : 0) + "?" + std::to_string(o.CentreX()) +
                  "?" + std::to_string(o.CentreY()));
  }
  if (!plat::WriteFileAtomic(stem + ".sav", out.Text())) {
    std::cerr << "Could not write the garden file " << stem << ".sav\n";
  }
  return 0;
}

int TGarden::LoadObjects(const std::string& name) {
  soundEngine->SfxOff();
  objects.clear();
  // A file that can't be opened reads as an empty one.
  plat::LineReader in =
      plat::LineReader::Open(myDocsFolder + "/" + name).value_or(plat::LineReader());
  currentGarden->currentPath = name;
  currentGarden->currentName = in.ReadLine();
  bgManager->LoadBackground(in.ReadLine());
  int grass = TextToInt(in.ReadLine());
  // A message box in full screen would end the game, so a damaged index
  // from a downloaded file quietly becomes 0.
  if (grass < 0 || grass > 2) grass = 0;
  bgManager->SetGrass(grass, 1);
  while (!in.Eof()) {
    const std::string line = in.ReadLine();
    const std::string rest = SecondString(line, "?");
    palette->selectBrush(TextToInt(FirstString(line, "?")));
    AddObject(TextToInt(FirstString(rest, "?")), TextToInt(SecondString(rest, "?")));
  }
  palette->selectBrush(0);
  soundEngine->SfxOn();
  return 0;
}
