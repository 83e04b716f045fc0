// The options dialog's on/off switch: an on and an off picture either side
// of a slash, the current one drawn larger.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

extern const std::string PathBmpOn;
extern const std::string PathBmpOff;
extern const std::string PathBmpSlash;

class TOnOff {
 public:
  TOnOff();  // loads the three pictures, centred
  virtual ~TOnOff() = default;

  // A switch whose slash is centred on (x, y), in state 0 (off).
  static std::unique_ptr<TOnOff> Konstruktor(int x, int y);

  // Draws with the caller's colour, alpha and blending; leaves scale 1.
  virtual void Rysuj();
  // 1 when a 10x10 box at the mouse touches that picture at its natural
  // size; the state is the caller's to change.
  virtual int SprawdzStanOn();
  virtual int SprawdzStanOff();

  plat::ImageRef onImage;
  plat::ImageRef offImage;
  plat::ImageRef slashImage;
  int x = 0;
  int y = 0;
  int state = 0;  // 1 on, 0 off
};
