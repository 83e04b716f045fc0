// The options dialog: effects and music volume sliders and the full-screen
// switch over the title backdrop, by mouse or keyboard. Leaving it (OK or
// Esc alike) applies the settings and writes the options file.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx.h"
#include "screens/on_off_switch.h"
#include "screens/volume_slider.h"

extern const std::string PathBmpSfx;
extern const std::string PathBmpMusic;
extern const std::string PathBmpFull;
extern const std::string PathBmpOk;

class TOpcje {
 public:
  TOpcje();
  virtual ~TOpcje() = default;

  // Backdrop, frame, labels, widgets and the cursor.
  virtual void Rysuj();
  // One frame of mouse and keyboard input.
  virtual void SprawdzStan();
  // The keyboard row one down (`down` not 0) or up, wrapping 1..4.
  virtual void PrzesunKursor(int down);
  // Highlights `row` and, for a slider, its plus or minus button; a mouse
  // highlight ends keyboard mode.
  virtual void ZaznaczPrzesowak(int row, TPrzesowak* slider, int plus, int byMouse);
  // Clears the highlights set anew every frame (OK's is step 7's).
  virtual void ResetujWszystkie();

  // 0 effects label, 1 music label, 2 full-screen label, 3 the OK button.
  std::array<plat::ImageRef, 4> labels;
  std::unique_ptr<TPrzesowak> sfxSlider;
  std::unique_ptr<TPrzesowak> musicSlider;
  std::unique_ptr<TOnOff> fullScreenSwitch;
  int item = 0;  // keyboard row: 0 none yet, 1 effects, 2 music, 3 full screen, 4 OK
  int keyboardMode = 0;
  std::array<int, 4> highlight{};  // per row; a highlighted label is grey
  int done = 0;
  int left = 300;
  int top = 200;

 private:
  // The music slider is heard at once; the effects volume waits for the end.
  void PushMusic();
};

// Runs the dialog from the stored options, then applies and writes them. A
// close request ends the program from inside, nothing applied.
void Options();

// Tests: called with each frame's number (from 0) just before it is
// presented.
extern std::function<void(int)> optionsFrameHook;
