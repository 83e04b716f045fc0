#include "gallery/online_save.h"

#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"
#include "garden/garden_text.h"

std::unique_ptr<TOnlineSave> TOnlineSave::Add(
    int x, int y, int cellW, int cellH, const std::string& fileBase, const std::string& name,
    const std::string& date, const std::string& author, const std::string& rating,
    const std::string& popularity, const std::string& ownerId, const std::string& gardenId) {
  // The gallery serves the thumbnails uploads make: a picture no larger
  // than a cell, in no more bytes than an upload may hold. A longer answer
  // is refused as it comes, a larger picture before it is decoded, so no
  // thumbnail holds the game for more than a moment.
  const std::optional<std::string> bytes =
      FetchWhole(fileBase + ".jpg", PlayerStopsWait, kUploadThumbnailMaxBytes);
  if (!bytes) return nullptr;
  // Pure black is transparent, as in every masked picture.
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
