// The garden file's text, read without touching the game's objects: the
// loader places what it reads, and the gallery server checks uploads with it.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The most the gallery takes in an upload, and so the most the game takes
// from it: a garden file's bytes and its object lines.
constexpr std::size_t kGardenFileMaxBytes = 256 * 1024;
// Also the most object lines the game reads from any garden file, and so
// the most objects the editor places in a garden; it still draws its
// frames at 60 fps on software GL with this many objects spread out
// (bench_garden BM_EditorFrame).
constexpr std::size_t kGardenFileMaxObjects = 10000;
// The most JPEG bytes the gallery takes for an upload's 192x144 thumbnail,
// and so the most the game takes of a thumbnail from it.
constexpr std::size_t kUploadThumbnailMaxBytes = 64 * 1024;
// What the game reads of a garden file in its folder: 10,000 object lines
// as the game writes them need a third of it.
constexpr std::size_t kGardenFileReadBytes = std::size_t{1} << 20;

struct TGardenLine {
  int id = 0;
  int x = 0;  // centre of the object's picture
  int y = 0;
};

struct TGardenText {
  std::string name;    // first line
  std::string layout;  // picture path of the layout
  int grass = 0;       // as written; the loader decides what to do with a bad one
  std::vector<TGardenLine> objects;
};

// Leading blanks, an optional sign, digits up to the first other character;
// out-of-range numbers saturate to the 32-bit range.
int GardenTextToInt(const std::string& s);

// Every line after the third is an object line "id?x?y"; missing pieces read
// as 0. Lines past the first maxObjects object lines are not read.
TGardenText ReadGardenText(std::string bytes,
                           std::size_t maxObjects = std::numeric_limits<std::size_t>::max());

// A garden file in the game's folder as the game opens it, whatever its
// size: its first kGardenFileReadBytes (a line cut there is dropped) and of
// them kGardenFileMaxObjects object lines at most; the objects past them
// are left out. Nothing when the file can't be read.
std::optional<TGardenText> ReadGardenFile(const std::string& path);

// The file's lines for a garden (CR LF after each).
std::string WriteGardenText(const TGardenText& garden);
