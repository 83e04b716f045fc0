#include "gallery/online_save.h"

#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"

std::unique_ptr<TOnlineSave> TOnlineSave::Add(
    int x, int y, int cellW, int cellH, const std::string& fileBase, const std::string& name,
    const std::string& date, const std::string& author, const std::string& rating,
    const std::string& popularity, const std::string& ownerId, const std::string& gardenId) {
  const std::optional<std::string> bytes = FetchWhole(fileBase + ".jpg", PlayerStopsWait);
  if (!bytes) return nullptr;
  // Pure black is transparent, as in every masked picture. The gallery
  // serves the thumbnails uploads make, no larger than a cell: a larger
  // picture is refused before it is decoded.
  plat::ImageRef image =
      plat::LoadNetworkImage(*bytes, plat::kMasked | plat::kMipmapped, cellW, cellH);
  if (!image) return nullptr;
  auto entry = std::make_unique<TOnlineSave>();
  entry->image = std::move(image);
  entry->saveUrl = fileBase + ".sav";
  entry->name = name;
  entry->date = date;
  entry->author = author;
  entry->rating = rating;
  entry->popularity = popularity;
  entry->ownerId = ownerId;
  entry->gardenId = gardenId;
  entry->x = x;
  entry->y = y;
  return entry;
}
