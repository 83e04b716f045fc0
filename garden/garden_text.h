// The garden file's text, read without touching the game's objects: the
// loader places what it reads, and the gallery server checks uploads with it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

// The most the gallery takes in an upload, and so the most the game takes
// from it: a garden file's bytes and its object lines.
constexpr std::size_t kGardenFileMaxBytes = 256 * 1024;
constexpr std::size_t kGardenFileMaxObjects = 10000;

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

// The file's lines for a garden (CR LF after each).
std::string WriteGardenText(const TGardenText& garden);
