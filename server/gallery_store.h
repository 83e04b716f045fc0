// What the gallery keeps: gardens with their two files, pings and votes.
// The HTTP side sees only this interface, so a bigger installation can put
// a shared database and shared file storage behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gallery {

// Nine thumbnails fill the game's page grid.
inline constexpr int kPageSize = 9;

struct NewGarden {
  std::string name;
  std::string author;
  std::string owner;      // the uploader's player id
  std::string save;       // the garden file, byte for byte
  std::string thumbnail;  // JPEG bytes
};

struct GardenEntry {
  std::int64_t id = 0;
  std::string name;
  std::string author;
  std::string owner;
  std::int64_t uploaded = 0;  // seconds since 1970, UTC
  std::int64_t pings = 0;
  std::int64_t votes = 0;
  std::int64_t voteSum = 0;
};

enum class SortOrder { kNewest, kPopular, kBestRated };

struct PageQuery {
  int page = 1;  // from 1
  SortOrder sort = SortOrder::kNewest;
  bool unratedOnly = false;
  std::optional<std::string> owner;  // only this player's gardens
};

struct GalleryPage {
  int pages = 0;                     // of the whole view
  std::vector<GardenEntry> entries;  // empty when the page lies outside 1..pages
};

enum class GardenFile { kSave, kThumbnail };

// kRepeated: a ping or a vote of a client already counted for the garden,
// not counted again.
enum class Outcome { kDone, kUnknownGarden, kRepeated, kFailed };

// Every operation may be called from many threads at once. Failures of the
// storage underneath show as nullopt or false, never as an exception.
class GalleryStore {
 public:
  virtual ~GalleryStore() = default;

  // The new garden's id once it and both files are durable; nullopt when
  // nothing was stored.
  virtual std::optional<std::int64_t> Add(const NewGarden& garden) = 0;
  virtual std::optional<GalleryPage> List(const PageQuery& query) = 0;
  // client: the address the per-address limits count the request under.
  // A client's ping counts once per garden in a span the store chooses;
  // its vote counts once per garden.
  virtual Outcome Ping(std::int64_t id, const std::string& client) = 0;
  virtual Outcome Vote(std::int64_t id, int vote, const std::string& client) = 0;
  // nullopt for an unknown garden as for a file that can't be read.
  virtual std::optional<std::string> ReadFile(std::int64_t id, GardenFile which) = 0;
  virtual std::optional<std::int64_t> Count() = 0;
  // True when the store could not write as it started: it lists and reads
  // files but takes no garden, ping or vote.
  virtual bool ReadOnly() const { return false; }
};

}  // namespace gallery
