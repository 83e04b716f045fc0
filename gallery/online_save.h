// One garden of a gallery page, as its entry line gave it.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

class TOnlineSave {
 public:
  plat::ImageRef image;  // the thumbnail
  std::string saveUrl;   // fileBase + ".sav": where the garden file lies
  std::string name;
  std::string date;
  std::string ownerId;  // the uploader's player id
  std::string author;
  std::string rating;
  std::string popularity;
  std::string gardenId;  // sent by the popularity ping and the vote
  int x = 0;             // top-left of the grid cell
  int y = 0;

  // Fetches the thumbnail fileBase + ".jpg"; null when no picture comes of
  // it (no answer, Esc, more bytes than kUploadThumbnailMaxBytes, bytes
  // that don't decode, or a picture larger than its cell, cellW x cellH).
  static std::unique_ptr<TOnlineSave> Add(int x, int y, int cellW, int cellH,
                                          const std::string& fileBase, const std::string& name,
                                          const std::string& date, const std::string& author,
                                          const std::string& rating, const std::string& popularity,
                                          const std::string& ownerId, const std::string& gardenId);
};
