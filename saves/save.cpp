#include "saves/save.h"

#include "common/globals.h"
#include "common/strings.h"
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
  const std::string text = plat::ReadWholeFile(myDocsFolder + "/" + path).value_or(std::string());
  std::size_t pos = 0;
  s->name = plat::ReadLineFrom(text, pos);
  s->online = plat::FileType(base + ".ol");
  return s;
}

void TSave::SetOnline() {
  plat::WriteWholeFile(Base() + ".ol", "");
  online = 1;
}
