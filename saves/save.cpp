#include "saves/save.h"

#include "common/globals.h"
#include "common/strings.h"
#include "garden/garden_text.h"
#include "platform/files.h"

std::string TSave::Base() const { return WithoutExtension(myDocsFolder + "/" + path); }

std::unique_ptr<TSave> TSave::Add(const std::string& path, int x, int y) {
  auto s = std::make_unique<TSave>();
  s->path = path;
  s->x = x;
  s->y = y;
  const std::string base = s->Base();
  s->image = plat::LoadImage(base + ".png", plat::kMasked | plat::kMipmapped);
  // An unreadable garden file lists with an empty name.
  // The name as the garden's loader reads it, of a file of any size.
  const std::string text =
      plat::ReadFileStart(myDocsFolder + "/" + path, kGardenFileReadBytes).value_or(std::string());
  std::size_t pos = 0;
  s->name = plat::ReadLineFrom(text, pos);
  s->online = plat::FileType(base + ".ol");
  return s;
}

void TSave::SetOnline() {
  plat::WriteWholeFile(Base() + ".ol", "");
  online = 1;
}
