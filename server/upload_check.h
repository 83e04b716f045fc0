// What the gallery accepts from an upload, before anything is stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "garden/garden_text.h"
#include "server/gallery_store.h"

namespace gallery {

struct UploadLimits {
  std::size_t maxText = 64;       // garden name and author, bytes
  std::size_t maxPlayerId = 128;  // the game makes 55 characters
  std::size_t maxSave = kGardenFileMaxBytes;
  std::size_t maxThumbnail = kUploadThumbnailMaxBytes;  // JPEG bytes, after Base64
  std::size_t maxObjects = kGardenFileMaxObjects;
};

// The form fields as they came, the thumbnail still in Base64.
struct UploadFields {
  std::string name;
  std::string author;
  std::string playerId;
  std::string save;
  std::string thumb;
};

struct CheckedUpload {
  std::optional<NewGarden> garden;  // set when the upload is accepted
  std::string refusal;              // why not, otherwise
};

// A text that can travel as one piece of an entry line: 1 to maxBytes bytes,
// no control character (line ends included) and no "&", the pieces'
// separator. Bytes from 128 up are the game's Latin-1 letters.
bool IsEntryText(const std::string& text, std::size_t maxBytes);

// Base64 as the game writes it: the standard alphabet, "=" padding, line
// breaks anywhere. nullopt for any other character or a broken length.
std::optional<std::string> DecodeBase64(const std::string& text);

// A garden file as the game writes it and reads it back: the name line of
// at most maxName bytes, a known layout, grass 0 to 2 as digits, then one
// "id?x?y" line of integers per object, at most maxObjects of them. No NUL
// byte.
bool IsGardenFile(const std::string& bytes, std::size_t maxObjects, std::size_t maxName = 64);

// A JPEG of one or three components that decodes whole, without a warning,
// to 192 by 144 pixels, with nothing after its end.
bool IsThumbnailJpeg(const std::string& bytes);

CheckedUpload CheckUpload(const UploadFields& fields, const UploadLimits& limits);

}  // namespace gallery
