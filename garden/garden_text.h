// The garden file's text, read without touching the game's objects: the
// loader places what it reads, and the gallery server checks uploads with it.
#pragma once

#include <string>
#include <vector>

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

// Every line after the third is an object line "id?x?y"; missing pieces read as 0.
TGardenText ReadGardenText(std::string bytes);

// The file's lines for a garden (CR LF after each).
std::string WriteGardenText(const TGardenText& garden);
