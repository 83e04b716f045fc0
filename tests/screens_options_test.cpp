/*
 * Runs the options dialog against a scripted timeline of input and checks, on a fixture that
 * records the engine's volume updates. Then stacks actions per frame in the order they are added,
 * Hold and KeyHeld turn a press into timed push and release events, and Run reports how the dialog
 * ended: -1 when Options returns, or the status of a ProgramExit. Each test first writes
 * options.ini in a temporary folder, because the dialog starts from the file's values and writes
 * its result back there. The pixel checks rely on solid-colour pictures at known places.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/cursor.h"
#include "common/display_mode.h"
#include "common/edition.h"
#include "common/globals.h"
#include "common/title_backdrop.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saved_options.h"
#include "screens/options_dialog.h"
#include "screens_fixture.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"

namespace {

using testsupport::PixelNear;
using testsupport::PushKey;
using testsupport::PushKeyTap;
using testsupport::PushMouseButton;
using testsupport::Rgba;

// Sky is the backdrop colour. As the checks below use them, white is a label's plain colour and
// grey its highlighted one.
const Rgba kSky{90, 160, 230};
const Rgba kPanel{110, 70, 30};
const Rgba kPointerPic{255, 0, 0};
const Rgba kWhite{255, 255, 255};
const Rgba kGrey{200, 200, 200};
// The off and on switch pictures, told apart by colour.
const Rgba kOff{255, 100, 0};
const Rgba kOn{0, 160, 255};

// Places on the screen: the dialog's top-left corner is (300, 200).
constexpr int kSfxPlusX = 739, kSfxY = 255;
constexpr int kMusicPlusX = 739, kMusicMinusX = 611, kMusicY = 315;
constexpr int kOnX = 625, kOnY = 375;
constexpr int kOffX = 710, kOffY = 380;
constexpr int kOkX = 700, kOkY = 475;

// The options file as stored on disk, with CRLF line ends and whole-number percentages.
std::string OptionsFile(int full, int sfx, int music) {
  std::ostringstream s;
  s << "fullScreen=" << full << "\r\nsoundVol=" << sfx << "\r\nmusicVol=" << music
    << "\r\nhelpShow=1\r\nuserName=Ann\r\n";
  return s.str();
}

// What WriteOptions puts in the file for whole percentages.
std::string Written(int full, int sfx, int music) {
  std::ostringstream s;
  s << "fullScreen=" << full << "\r\nsoundVol=" << sfx << ".000000000000000\r\nmusicVol=" << music
    << ".000000000000000\r\nhelpShow=1\r\nuserName=Ann\r\n";
  return s.str();
}

class OptionsDialog : public screenstest::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The options globals, cursor, dialog list and backdrop pointer are saved first, so TearDown
    // can restore them whatever the test changes.
    saved_.Take();
    savedCursor_ = cursor;
    savedList_ = dialogList;
    savedBackdrop_ = titleBackdrop;
    // A fresh temporary folder for each test keeps options.ini from leaking between tests. The
    // data subfolder must exist before WriteFile opens a file in it.
    myDocsFolder = testsupport::MakeTempDir() + "me";
    plat::CreateDirs(myDocsFolder + "/data");

    for (const char* label : {"sfx-volume", "music-volume", "full-screen"}) {
      SolidPng(std::string("gfx/options/") + label + ".png", 100, 30, kWhite);
    }
    SolidPng("gfx/options/ok.png", 60, 40, kWhite);
    SolidPng("gfx/options/plus.png", 20, 20, {0, 200, 0});
    SolidPng("gfx/options/minus.png", 20, 20, {200, 0, 0});
    SolidPng("gfx/options/zakres.png", 110, 10, {90, 90, 90});
    SolidPng("gfx/options/wskaznik.png", 10, 14, {250, 200, 0});
    SolidPng("gfx/options/slash.png", 10, 30, {220, 220, 220});
    SolidPng("gfx/options/on.png", 30, 20, kOn);
    SolidPng("gfx/options/off.png", 30, 20, kOff);
    // Loaded before the dialog opens: they must outlive a reopened display.
    SolidPng("gfx/startscreen/niebo.jpg", 128, 256, kSky);
    SolidPng("gfx/frames/dialog-srodek.png", 8, 8, kPanel);
    SolidPng("gfx/coursors/kursorMain.png", 30, 30, kPointerPic);
    backdrop_ = std::make_unique<TTitleBackdrop>();
    backdrop_->fade = 1;
    list_ = std::make_unique<TDialogsList>();
    dialogList = list_.get();
    pointer_ = std::make_unique<TCursor>();
    cursor = pointer_.get();
    // Every test starts in windowed mode 0, which the full-screen checks compare against.
    graph = 0;
    whatScreenMode = 0;
    gEdition = Edition::Floravia;

    // Unlike the credits hook, this counts calls and numbers frames from 0. Past frame 600 it
    // throws, so a dialog that never closes fails instead of hanging.
    optionsFrameHook = [this](int frame) {
      ++frames_;
      auto it = script_.find(frame);
      if (it != script_.end()) it->second();
      if (frame > 600) throw std::runtime_error("the dialog never closed");
    };
  }
  void TearDown() override {
    optionsFrameHook = nullptr;
    // The display is closed before the globals go back, since graph refers to the display this
    // test opened.
    plat::CloseDisplay(graph);
    graph = 0;
    whatScreenMode = 0;
    titleBackdrop = savedBackdrop_;
    dialogList = savedList_;
    cursor = savedCursor_;
    saved_.Restore();
    ScreensTest::TearDown();
  }

  void WriteFile(const std::string& text) {
    // Binary mode keeps the CRLF line ends exactly as given, so file comparisons match byte for
    // byte.
    std::ofstream(myDocsFolder + "/data/options.ini", std::ios::binary) << text;
  }
  std::string ReadFile() const {
    std::ifstream in(myDocsFolder + "/data/options.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 public:
  // The mouse over (x, y) from the hook of frame `from`, pressed from the
  // next and released at the hook of frame `to`. A held button acts on what
  // the frame before highlighted, so to - from - 1 frames act on it.
  void Hold(int x, int y, int from, int to) {
    // Example: Hold(x, y, 0, 3) moves at 0, presses at 1 and releases at 3, so frames 1 and 2 act
    // on the control, giving two steps.
    Then(from, [x, y] { testsupport::PushMouseMove(x, y); });
    Then(from + 1, [] { PushMouseButton(plat::kMouseLeft, true); });
    Then(to, [] { PushMouseButton(plat::kMouseLeft, false); });
  }
  void KeyHeld(int vk, int from, int to) {
    Then(from, [vk] { PushKey(vk, true); });
    Then(to, [vk] { PushKey(vk, false); });
  }
  // Adds an action to a frame's hook after those already there.
  void Then(int frame, std::function<void()> action) {
    // Copying the old action before replacing the entry keeps earlier actions for this frame.
    // operator[] makes an empty function for a new frame, hence the test before calling it. Call
    // order decides order within a frame, so a Check added before a press runs before it.
    auto before = script_[frame];
    script_[frame] = [before, action] {
      if (before) before();
      action();
    };
  }
  // Same as Then; the separate name marks actions that only inspect the screen.
  void Check(int frame, std::function<void()> check) { Then(frame, std::move(check)); }

 protected:
  // Runs the dialog; the program's end comes back as its status.
  int Run() {
    // -1 means Options returned normally. A close request leaves through ProgramExit, and its
    // status is returned instead.
    try {
      Options();
    } catch (const plat::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

  std::map<int, std::function<void()>> script_;
  int frames_ = 0;

 private:
  SavedOptions saved_;
  TCursor* savedCursor_ = nullptr;
  TDialogsList* savedList_ = nullptr;
  TTitleBackdrop* savedBackdrop_ = nullptr;
  std::unique_ptr<TTitleBackdrop> backdrop_;
  std::unique_ptr<TDialogsList> list_;
  std::unique_ptr<TCursor> pointer_;
};

TEST_F(OptionsDialog, OkAndEscBothApplyAndWriteTheChanges) {
  for (const bool byOk : {true, false}) {
    SCOPED_TRACE(byOk ? "OK" : "Esc");
    plat::ResetInput();
    script_.clear();
    engine_.updates.clear();
    WriteFile(OptionsFile(0, 57, 50));
    Hold(kSfxPlusX, kSfxY, 0, 3);  // 57 shows 56; two steps make 58
    Check(2, [] {
      EXPECT_TRUE(PixelNear(445, 260, kGrey));  // the effects label
      EXPECT_TRUE(PixelNear(463, 315, kWhite));
    });
    // Minus held from 5 to 9 acts on frames 6, 7 and 8, giving 49, 48 and 47.
    Hold(kMusicMinusX, kMusicY, 5, 9);  // three steps: 47, each heard at once
    // Music changes reach the engine at once, each with effects still at the file's 0.57; the
    // effects change is sent only when the dialog closes.
    Check(12, [this] {
      ASSERT_EQ(engine_.updates.size(), 3u);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine_.updates[i].first, 0.57f);  // effects wait for the end
        EXPECT_EQ(engine_.updates[i].second, static_cast<float>(49 - i) / 100);
      }
    });
    if (byOk) {
      Then(14, [] { testsupport::PushMouseMove(kOkX, kOkY); });
      // This check was added before the press at 15, so it sees the hovered OK label turned grey
      // before the press acts.
      Check(15, [] { EXPECT_TRUE(PixelNear(kOkX, kOkY - 15, kGrey)); });
      Then(15, [] { PushMouseButton(plat::kMouseLeft, true); });
    } else {
      Then(15, [] { PushKeyTap(plat::kKeyEscape); });
    }
    // Pending keys are flushed on leaving, the mouse is not.
    Then(15, [] {
      PushKeyTap('A');
      PushMouseButton(plat::kMouseRight, true);
    });
    frames_ = 0;
    EXPECT_EQ(Run(), -1);
    // Esc closes on frame 15, while the OK press acts one frame later on frame 16, hence one frame
    // more.
    EXPECT_EQ(frames_, byOk ? 17 : 16);
    EXPECT_EQ(soundVol, 0.58f);
    EXPECT_EQ(musicVol, 0.47f);
    ASSERT_FALSE(engine_.updates.empty());
    EXPECT_EQ(engine_.updates.back(), std::make_pair(0.58f, 0.47f));
    EXPECT_EQ(engine_.sfxVolume, 0.58f);
    EXPECT_EQ(fullScreen, 0);
    EXPECT_FALSE(plat::DisplayFullScreen());
    // Both volumes are written as fifteen-decimal percentages, and full screen stays 0.
    EXPECT_EQ(ReadFile(), Written(0, 58, 47));
    EXPECT_EQ(plat::KeyHit('A'), 0);
    EXPECT_EQ(plat::GetChar(), 0);
    EXPECT_EQ(plat::MouseHit(plat::kMouseRight), 1);
    int r, g, b;
    plat::GetClsColor(r, g, b);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_TRUE(engine_.sfx.empty());  // the dialog makes no sound
  }
}

TEST_F(OptionsDialog, EscBeforeTheFirstFrameStillAppliesWhatTheFileHeld) {
  const struct {
    const char* what;
    bool hasFile;
    std::string file;
    float sfx, music;
    std::string written;
  } cases[] = {
      // 0.57 shows 56; 0.56 is a hair above 56 %, so the file says 57 again.
      {"stored volumes", true, OptionsFile(0, 57, 50), 0.56f, 0.5f, Written(0, 57, 50)},
      // No file: full screen on and both at half, whatever is in force.
      {"no file", false, "", 0.5f, 0.5f, Written(1, 50, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    if (c.hasFile) WriteFile(c.file);
    // These values differ from both cases' results, which shows the results come from the file or
    // the defaults, not from what was in force.
    fullScreen = 0;
    soundVol = musicVol = 0.9f;
    frames_ = 0;
    PushKeyTap(plat::kKeyEscape);
    EXPECT_EQ(Run(), -1);
    // The Esc already queued closes the dialog before any frame hook runs.
    EXPECT_EQ(frames_, 0);
    EXPECT_EQ(soundVol, c.sfx);
    EXPECT_EQ(musicVol, c.music);
    EXPECT_EQ(engine_.updates.back(), std::make_pair(c.sfx, c.music));
    EXPECT_EQ(ReadFile(), c.written);
    // The switch never moved from the file's value: no display reopened.
    EXPECT_FALSE(plat::DisplayFullScreen());
    // Removing the file makes the next case run with none.
    std::remove((myDocsFolder + "/data/options.ini").c_str());
  }
}

TEST_F(OptionsDialog, FullScreenSwitchReopensTheDisplayAndBack) {
  // The font is loaded before either reopening, so the end of the test can show that it survives
  // both.
  const std::string fontPath = std::string(TestResourceDir()) + "gfx/fonts/comic.ttf";
  plat::FontRef font = plat::LoadFont(fontPath, 30, true);
  ASSERT_TRUE(font);
  WriteFile(OptionsFile(0, 50, 50));

  // Held from 0 to 2, the press acts once on frame 1 and switches to full screen; Esc at 4 closes.
  Hold(kOnX, kOnY, 0, 2);
  Then(4, [] { PushKeyTap(plat::kKeyEscape); });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(plat::DisplayFullScreen());
  EXPECT_EQ(whatScreenMode, 1);
  EXPECT_EQ(fullScreen, 1);
  EXPECT_EQ(ReadFile(), Written(1, 50, 50));

  // In full screen the pictures loaded before the reopening still draw: the
  // backdrop, the dialog frame and the cursor.
  script_.clear();
  // The cursor is moved clear of the dialog so the pointer picture can be sampled over the sky.
  Then(0, [] { testsupport::PushMouseMove(150, 600); });
  Check(2, [] {
    EXPECT_TRUE(PixelNear(100, 100, kSky));
    EXPECT_TRUE(PixelNear(380, 420, kPanel));
    EXPECT_TRUE(PixelNear(140, 600, kPointerPic));
    EXPECT_TRUE(PixelNear(kOnX, kOnY, kOn));
    EXPECT_TRUE(PixelNear(kOffX + 17, kOffY, kSky));  // off at its natural size
  });
  // Pressing off once switches back to windowed mode, which the Esc at 6 then applies.
  Hold(kOffX, kOffY, 3, 5);
  Check(6, [] { EXPECT_TRUE(PixelNear(kOffX + 17, kOffY, kOff)); });  // off now drawn larger
  Then(6, [] { PushKeyTap(plat::kKeyEscape); });
  EXPECT_EQ(Run(), -1);
  EXPECT_FALSE(plat::DisplayFullScreen());
  EXPECT_EQ(whatScreenMode, 0);
  EXPECT_EQ(fullScreen, 0);
  EXPECT_EQ(ReadFile(), Written(0, 50, 50));

  // A font made before both reopenings still writes.
  plat::SetClsColor(0, 0, 0);
  plat::Cls();
  plat::SetFont(font);
  plat::SetColor(255, 255, 255);
  plat::DrawText("Floravia", 100, 100);
  plat::PixmapRef text = plat::GrabPixmap(100, 100, 120, 40);
  int lit = 0;
  // Counts pixels with red above 128; more than 50 lit means text was drawn, not just the black
  // clear colour.
  for (int y = 0; y < text->height; ++y)
    for (int x = 0; x < text->width; ++x) lit += text->At(x, y)[0] > 128;
  EXPECT_GT(lit, 50);
  plat::SetFont(nullptr);
}

TEST_F(OptionsDialog, CloseRequestEndsTheProgramWithNothingApplied) {
  const std::string before = OptionsFile(0, 50, 50);
  WriteFile(before);
  // Music is raised and full screen switched on inside the dialog, yet the quit at 8 leaves
  // without applying or writing either.
  Hold(kMusicPlusX, kMusicY, 0, 4);
  Hold(kOnX, kOnY, 5, 7);
  Then(8, [] { testsupport::PushQuit(); });
  // Status 0 comes from the ProgramExit on the close request, after frames 0 to 8 ran.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(frames_, 9);
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(fullScreen, 0);
  EXPECT_FALSE(plat::DisplayFullScreen());
}

TEST_F(OptionsDialog, DraggedPointerFollowsTheMouseUntilReleased) {
  WriteFile(OptionsFile(1, 50, 50));
  // The music pointer at 50 is centred on (675, 308). A press beside it
  // starts dragging once the held mouse reaches it.
  Then(0, [] {
    // The press lands beside the pointer, not on it, so no drag starts until the held mouse
    // reaches it.
    testsupport::PushMouseMove(650, 290);
    PushMouseButton(plat::kMouseLeft, true);
  });
  // While dragging, the value is x − 625: 672 gives 47 and 700 gives 75 whatever y is, and 900
  // would give 275 but ends at 100.
  Then(2, [] { testsupport::PushMouseMove(672, 303); });  // on the pointer: 47
  Check(3, [] { EXPECT_TRUE(PixelNear(463, 315, kGrey)); });
  Then(3, [] { testsupport::PushMouseMove(700, 500); });  // far below: 75
  Then(5, [] { testsupport::PushMouseMove(900, 100); });  // past the end: 100
  Then(7, [] { PushMouseButton(plat::kMouseLeft, false); });
  Then(8, [] { testsupport::PushMouseMove(640, 315); });  // released: stays
  Then(10, [] { PushKeyTap(plat::kKeyEscape); });
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(musicVol, 1.0f);
  EXPECT_EQ(soundVol, 0.5f);
  std::vector<float> heard;
  // Runs of equal updates are collapsed, leaving the distinct music values in order.
  for (const auto& u : engine_.updates) {
    if (heard.empty() || heard.back() != u.second) heard.push_back(u.second);
  }
  EXPECT_EQ(heard, (std::vector<float>{0.47f, 0.75f, 1.0f}));
}

TEST_F(OptionsDialog, KeyboardRowsWrapAndAct) {
  const struct {
    const char* what;
    std::function<void(OptionsDialog&)> script;
    int frames;  // -1: left with Esc at frame 30
    float sfx;
    int full;
  } cases[] = {
      {"down selects the effects row; right raises it to 100",
       [](OptionsDialog& t) {
         t.Then(0, [] { PushKeyTap(plat::kKeyDown); });
         t.KeyHeld(plat::kKeyRight, 1, 9);  // 98, 99, 100, 100 ...
         t.Check(3, [] {
           EXPECT_TRUE(PixelNear(445, 260, kGrey));
           EXPECT_TRUE(PixelNear(kSfxPlusX + 11, kSfxY, {0, 200, 0}));  // plus drawn larger
         });
       },
       -1, 1.0f, 1},
      {"five downs wrap to the effects row; left lowers it",
       [](OptionsDialog& t) {
         // Five downs go effects, music, full screen, OK, then effects again.
         for (int i = 0; i < 5; ++i) t.Then(i, [] { PushKeyTap(plat::kKeyDown); });
         // Left held from 5 to 8 acts three times, lowering 97 to 94.
         t.KeyHeld(plat::kKeyLeft, 5, 8);
       },
       -1, 0.94f, 1},
      {"up selects OK; Return closes",
       [](OptionsDialog& t) {
         t.Then(0, [] { PushKeyTap(plat::kKeyUp); });
         // Return pressed at 2 on OK closes after frames 0 to 3, with effects unchanged at 97.
         t.Then(2, [] { PushKey(plat::kKeyReturn, true); });
       },
       4, 0.97f, 1},
      {"down then up wraps to OK; Space closes",
       [](OptionsDialog& t) {
         t.Then(0, [] { PushKeyTap(plat::kKeyDown); });
         t.Then(1, [] { PushKeyTap(plat::kKeyUp); });
         t.Then(3, [] { PushKey(plat::kKeySpace, true); });
       },
       5, 0.97f, 1},
      {"Return on another row does nothing",
       [](OptionsDialog& t) {
         t.Then(0, [] { PushKeyTap(plat::kKeyDown); });
         // Return held on the effects row changes nothing; the Esc at 30 closes.
         t.KeyHeld(plat::kKeyReturn, 1, 5);
       },
       -1, 0.97f, 1},
      {"on OK a click anywhere closes",
       [](OptionsDialog& t) {
         t.Then(0, [] { PushKeyTap(plat::kKeyUp); });
         // A click far from the dialog still closes it, since OK is selected.
         t.Then(2, [] { testsupport::PushClick(100, 650); });
       },
       4, 0.97f, 1},
      {"full-screen row: right is off, left on, both on",
       [](OptionsDialog& t) {
         // Three downs reach the full-screen row.
         for (int i = 0; i < 3; ++i) t.Then(i, [] { PushKeyTap(plat::kKeyDown); });
         t.KeyHeld(plat::kKeyRight, 3, 5);
         t.Check(5, [] { EXPECT_TRUE(PixelNear(kOffX + 17, kOffY, kOff)); });
         t.Then(6, [] {
           PushKey(plat::kKeyLeft, true);
           PushKey(plat::kKeyRight, true);
         });
         t.Check(8, [] { EXPECT_TRUE(PixelNear(kOnX - 18, kOnY, kOn)); });
         t.Then(8, [] {
           PushKey(plat::kKeyLeft, false);
           PushKey(plat::kKeyRight, false);
         });
       },
       -1, 0.97f, 1},
  };
  // Every case starts from effects 97 and full screen on. The rows cycle through effects, music,
  // full screen and OK; the first down selects effects and the first up selects OK.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ResetInput();
    script_.clear();
    WriteFile(OptionsFile(1, 97, 50));
    c.script(*this);
    // Cases that do not close the dialog themselves end with Esc at frame 30, giving 31 frames.
    if (c.frames < 0) Then(30, [] { PushKeyTap(plat::kKeyEscape); });
    frames_ = 0;
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(frames_, c.frames < 0 ? 31 : c.frames);
    EXPECT_EQ(soundVol, c.sfx);
    EXPECT_EQ(fullScreen, c.full);
  }
}

}  // namespace
