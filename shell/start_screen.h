// The title screen: sky, drifting clouds and landscape (also the backdrop of
// the other menu screens), a frame, the title and seven buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/title_backdrop.h"
#include "platform/gfx.h"

// Start screen codes returned by TStartScreen::Run.
enum StartCode : int {
  kCodeNewGarden = 1,
  kCodeMyGardens = 2,
  kCodeOnlineGallery = 3,
  kCodeOptions = 4,
  kCodeMoreGames = 5,
  kCodeCredits = 6,
  kCodeExit = 7,
};

extern const std::string PathBmpSSFrame;
extern const std::string PathBmpSSTitle;
extern const std::string PathBmpSSBtNew;
extern const std::string PathBmpSSBtNew2;
extern const std::string PathBmpSSBtMyGardens;
extern const std::string PathBmpSSBtMyGardens2;
extern const std::string PathBmpSSBtOptions;
extern const std::string PathBmpSSBtOptions2;
extern const std::string PathBmpSSBtExit;
extern const std::string PathBmpSSBtExit2;

// A title-screen button: two centred pictures; hovered over the normal
// picture's area less 5 px at the top, borders excluded.
class TPrzycisk {
 public:
  virtual ~TPrzycisk() = default;
  static std::unique_ptr<TPrzycisk> Konstruktor(const std::string& normalPath,
                                                const std::string& highlightPath, int cx, int cy,
                                                int code);
  // Sets and returns `highlighted` from the mouse; sounds on coming over.
  virtual int SprawdzZaznaczenieMyszka();
  virtual void SprawdzZaznaczenieKursorem(int selection);
  virtual void Rysuj();

  int cx = 0;
  int cy = 0;
  plat::ImageRef normalImage;
  plat::ImageRef highlightImage;
  int code = 0;
  int highlighted = 0;
};

class TStartScreen : public TTitleBackdrop {
 public:
  TStartScreen();
  virtual ~TStartScreen() = default;

  // One frame of the scene; backdropOnly stops after the landscape.
  void Rysuj(int backdropOnly) override;
  virtual void PrzesunKursor(int up);
  virtual void SprawdzPrzyciski();
  // The frame loop; returns the activated button's code. A close request
  // ends the program.
  virtual int Run();

  plat::ImageRef frameImage;
  plat::ImageRef titleImage;
  std::vector<std::unique_ptr<TPrzycisk>> buttons;
  int selection = 0;
  // Draws part `part` (0 to kWarmUpParts - 1) of the scene's pictures into
  // one pixel at the top-left corner, in the drawing states the scene uses,
  // so that their textures and the rasterizer's code for them are made
  // before the first frame. The next full clear hides it; the drawing state
  // is left as it was.
  static constexpr int kWarmUpParts = 4;
  void WarmUp(int part);
  // Tests: false draws every frame anew, as the kept scene must look.
  bool keepScene = true;

 private:
  // The frame, the title and the buttons (leaving scale 1).
  void DrawForeground();
  // Once faded in, the scene without the cursor is kept offscreen and
  // redrawn only where a cloud moved or a button lit up or went out; false
  // where it can't stand for drawing the scene anew.
  bool DrawKept();

  struct KeptCloud {
    float x;
    int y;
    const plat::Image* image;
  };
  plat::Canvas kept_;
  std::vector<KeptCloud> keptClouds_;
  std::vector<const plat::Image*> keptButtons_;  // the picture each button showed
  int keptR_ = -1, keptG_ = -1, keptB_ = -1;
  float keptFade_ = -1;
  std::weak_ptr<plat::Image> skyChecked_;
  bool skyCovers_ = false;
};

extern TStartScreen* sScreen;

// The title screen's pictures as its constructor loads them, with bundleDir.
std::vector<std::string> TitleScreenFiles();
