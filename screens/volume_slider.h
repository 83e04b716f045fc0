// A volume slider of the options dialog: a pointer on a track between a
// minus and a plus button, holding a value from 0 to 100.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

extern const std::string PathBmpPlus;
extern const std::string PathBmpMinus;
extern const std::string PathBmpPoints;
extern const std::string PathBmpPointer;

class TPrzesowak {
 public:
  TPrzesowak();  // loads the four pictures, centred
  virtual ~TPrzesowak() = default;

  // A slider whose track is centred on (x, y + 5), at value 0.
  static std::unique_ptr<TPrzesowak> Konstruktor(int x, int y);

  // Draws with the caller's colour, alpha and blending; expects scale 1.
  virtual void Rysuj();
  // 1 when the box at the mouse touches the picture (10x10 for the
  // pointer, 20x20 for the buttons), tested at scale 1.
  virtual int SprawdzStanSuwaka();
  virtual int SprawdzStanPlusa();
  virtual int SprawdzStanMinusa();
  // One step within 0..100: up when `up` is not 0.
  virtual void ZmienPozycje(int up);
  // The pointer's centre follows the mouse x, within the track.
  virtual void ZmienPozycjeDoKursora();
  // Lowers both hover flags; dragging stays.
  virtual void Reset();

  plat::ImageRef plusImage;
  plat::ImageRef minusImage;
  plat::ImageRef trackImage;
  plat::ImageRef pointerImage;
  int x = 0;
  int y = 0;
  int position = 0;
  int plusHover = 0;
  int minusHover = 0;
  int dragging = 0;
};
