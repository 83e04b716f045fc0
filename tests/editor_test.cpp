/*
 * Drives the garden editor through StartGarden with scripted input. The fixture builds its
 * pictures once per suite, swaps its own objects and a recording sound engine into the globals,
 * and restores them in TearDown. Each editor frame calls editorFrameHook, which advances a fake
 * clock, lets track_ look at the state the previous frame left, then pushes that frame's input
 * from script_. So the effect of input scripted for frame n is seen by track_ at frame n + 1. The
 * tests cover music and ambience, the help overlay, palette answers, the clear and save questions,
 * and where saves are written.
 */
#include "garden/editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "common/cursor.h"
#include "common/globals.h"
#include "editor_fixtures.h"
#include "garden/background.h"
#include "garden/bg_chooser.h"
#include "garden/garden.h"
#include "garden/help.h"
#include "garden/palette.h"
#include "garden/save_as_box.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "shell/start_screen.h"
#include "support/screen.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

namespace {

using editortest::SolidPng;
using testsupport::PushKeyTap;
using testsupport::PushText;

const char* const kLayouts[] = {"wiocha", "plaza", "park", "hotdog", "plac", "market"};

// Fixture pictures, all opaque, so that any point of a button hits it.
std::string MakeResources() {
  // Each layout gets three 64x48 variants and a fully transparent mask. Blue grows with the
  // variant and red with the layout, so every picture differs.
  const std::string res = testsupport::MakeTempDir();
  int shade = 30;
  for (const char* name : kLayouts) {
    const std::string dir = std::string("gfx/backgrounds/") + name;
    for (int v = 1; v <= 3; ++v) {
      SolidPng(res, dir + "/" + std::to_string(v) + ".jpg", 64, 48, shade, 120, 60 * v);
    }
    SolidPng(res, dir + "/mask.png", 8, 8, 0, 0, 0, 0);
    shade += 30;
  }
  // Button strips are two cells wide, so yes, no and cancel have cells of 91, 79 and 137 pixels.
  SolidPng(res, "gfx/buttons/yes.png", 182, 64, 0, 160, 0);
  SolidPng(res, "gfx/buttons/no.png", 158, 64, 160, 0, 0);
  SolidPng(res, "gfx/buttons/cancelDuze.png", 274, 64, 160, 160, 0);
  SolidPng(res, "gfx/buttons/ok.png", 136, 64, 0, 160, 160);
  SolidPng(res, "gfx/buttons/backToMenu.png", 394, 45, 90, 60, 30);
  SolidPng(res, "gfx/buttons/cleanScreen.png", 384, 45, 30, 60, 90);
  // Magenta, so the shovel button's visibility can be read from one pixel.
  SolidPng(res, "gfx/buttons/szufla.png", 120, 50, 255, 0, 255);
  SolidPng(res, "gfx/icons/icon.png", 120, 40, 250, 250, 250);
  for (const char* brush : {"flower", "fountain"}) {
    const std::string base = std::string("gfx/brushes/") + brush;
    SolidPng(res, base + ".png", 20, 20, 250, 200, 0);
    SolidPng(res, base + "-sh.png", 20, 20, 10, 10, 10);
    SolidPng(res, base + "-col.png", 20, 20, 250, 200, 0);
  }
  // bundleDir is given with a trailing slash.
  return res + "/";
}

// Click points of the fixture's buttons.
struct Point {
  int x, y;
};
// The palette head is a 40x40 button at (900, 100), so its centre is (920, 120); the items below
// it sit every 50 pixels, with centres at y 170 to 320.
constexpr Point kHead{920, 120};
constexpr Point kFlowerItem{920, 170};
constexpr Point kGrass0Item{920, 220};
constexpr Point kGrass1Item{920, 270};
constexpr Point kZeroItem{920, 320};
// These points lie inside the back-to-menu button at (5, 720) and the clear button at (813, 720).
// The shovel point is the shovel button's top-left corner.
constexpr Point kBackButton{100, 742};
constexpr Point kClearButton{900, 742};
constexpr Point kShovelButton{700, 735};
// The middles of the dialog buttons. Yes spans 320..410 by 315..378, giving (365, 347); no spans
// 445..523, giving 484; cancel spans 550..686 at y 310, giving (618, 342). Without cancel, yes
// spans 375..465 and no spans 550..628, giving 420 and 589.
constexpr Point kSaveYes{365, 347};
constexpr Point kSaveNo{484, 347};
constexpr Point kSaveCancel{618, 342};
constexpr Point kClearYes{420, 347};
constexpr Point kClearNo{589, 347};

// A fresh press: a strip button that fired flushed the one before.
void Click(Point p) {
  // Releasing first makes a click that follows another count as a new press.
  testsupport::PushMouseButton(plat::kMouseLeft, false);
  testsupport::PushClick(p.x, p.y);
}

class EditorTest : public testsupport::ScreenTest {
 protected:
  static void SetUpTestSuite() { res_ = MakeResources(); }

  void SetUp() override {
    ScreenTest::SetUp();
    // The globals are saved before they are replaced, so TearDown can put them back in the same
    // order with std::tie.
    saved_ = {bundleDir, myDocsFolder, helpShow};
    savedObjects_ = {bgManager,  sScreen, cursor,     soundEngine, garden,    palette, paletteMenu,
                     gardenMenu, reseter, dialogList, help,        saveAsBox, savesMgr};
    bundleDir = res_;
    myDocsFolder = testsupport::MakeTempDir();
    plat::CreateDir(myDocsFolder + "/data");
    helpShow = 1;
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });
    // The editor reads time through this hook; now_ starts at 200000 and moves by clockStep_ each
    // frame.
    plat::SetClockHook([this] { return now_; });

    bgManager = &bg_;
    for (const char* name : kLayouts) bg_.AddBackground(std::string("gfx/backgrounds/") + name);
    screen_ = std::make_unique<TStartScreen>();
    sScreen = screen_.get();
    cursor_ = std::make_unique<TCursor>();
    cursor = cursor_.get();
    soundEngine = &sound_;
    garden_ = std::make_unique<TGarden>();
    garden = garden_.get();
    palette = &palette_;
    palette_.addBrush("gfx/brushes/flower", 21, Flower, 0, 0);
    palette_.addBrush("gfx/brushes/fountain", 5, Fountain, 0, 0);
    paletteMenu = &paletteMenu_;
    paletteMenu_.addSubMenu(900, 100, 40, 40, "gfx/icons/icon.png", 0, 1);
    // Item id 21 selects the flower brush, -100 and -101 are the two grass items, and 0 is an item
    // with no brush, as the palette test shows.
    paletteMenu_.addSubMenuItem(900, 150, 40, 40, "gfx/icons/icon.png", 21, 1);
    paletteMenu_.addSubMenuItem(900, 200, 40, 40, "gfx/icons/icon.png", -100, 1);
    paletteMenu_.addSubMenuItem(900, 250, 40, 40, "gfx/icons/icon.png", -101, 1);
    paletteMenu_.addSubMenuItem(900, 300, 40, 40, "gfx/icons/icon.png", 0, 1);
    gardenMenu = &gardenMenu_;
    gardenMenu_.addSubMenu(813, 720, 192, 45, "gfx/buttons/cleanScreen.png", 2, 0);
    gardenMenu_.addSubMenu(5, 720, 197, 45, "gfx/buttons/backToMenu.png", 1, 0);
    reseter_ = CreateAnimButton("gfx/buttons/szufla.png", 700, 735, 1, 1);
    reseter = reseter_.get();
    dialogs_ = std::make_unique<TDialogsList>();
    // Id 2, without cancel, is the clear question; id 1, with cancel, is the save question asked
    // on leaving.
    dialogs_->AddDialog("", 2, 0);
    dialogs_->AddDialog("", 1, 1);
    dialogList = dialogs_.get();
    help = &help_;
    box_ = std::make_unique<TSaveAsBox>();
    saveAsBox = box_.get();
    savesMgr = &saves_;

    // The order matters: the clock moves first, track_ then sees what the previous frame left, and
    // the script's input is handled in this frame.
    editorFrameHook = [this](int frame) {
      now_ += clockStep_;
      if (track_) track_(frame);
      auto it = script_.find(frame);
      if (it != script_.end()) it->second();
      // Stops a test whose script never leads out of the editor instead of letting it loop
      // forever.
      if (frame > 2000) throw std::runtime_error("the editor never left");
    };
  }

  void TearDown() override {
    // The hooks are cleared first so nothing runs against objects being restored. The garden is
    // emptied while garden still points at this fixture's own.
    editorFrameHook = nullptr;
    bgChooserFrameHook = nullptr;
    garden->RemoveObjects(1);
    std::tie(bgManager, sScreen, cursor, soundEngine, garden, palette, paletteMenu, gardenMenu,
             reseter, dialogList, help, saveAsBox, savesMgr) = savedObjects_;
    std::tie(bundleDir, myDocsFolder, helpShow) = saved_;
    plat::SetClockHook(nullptr);
    plat::SetMessageHook(nullptr);
    ScreenTest::TearDown();
  }

  std::string DocPath(const std::string& rel) const { return myDocsFolder + "/" + rel; }
  bool Exists(const std::string& rel) const {
    return plat::FileType(DocPath(rel)) != plat::kFileNone;
  }
  std::string FirstLine(const std::string& rel) const {
    auto reader = plat::LineReader::Open(DocPath(rel));
    return reader ? reader->ReadLine() : "<missing>";
  }
  void WriteGarden(const std::string& rel, const std::string& name, const std::string& layout,
                   const std::vector<std::string>& objects = {}) {
    std::string text = name + "\r\ngfx/backgrounds/" + layout + "\r\n0\r\n";
    for (const std::string& o : objects) text += o + "\r\n";
    ASSERT_TRUE(plat::WriteWholeFile(DocPath(rel), text));
  }
  // The back-to-menu button and no, from frame f on.
  void LeaveWithoutSaving(int f) {
    script_[f] = [] { Click(kBackButton); };
    script_[f + 1] = [] { Click(kSaveNo); };
  }

  // The frames on which the help is drawn, into frames.
  void TrackHelp(std::vector<int>& frames) {
    // last starts at 0 and is kept between calls by the mutable lambda, so a frame is recorded
    // when draws changed since the previous call.
    track_ = [this, &frames, last = 0](int frame) mutable {
      if (help_.draws != last) frames.push_back(frame);
      last = help_.draws;
    };
  }

  // Counts draws instead of drawing, so tests can see on which frames the help was shown.
  class SpyHelp : public THelp {
   public:
    void Draw() override { ++draws; }
    int draws = 0;
  };

  static std::string res_;
  std::tuple<std::string, std::string, int> saved_;
  std::tuple<TBgManager*, TStartScreen*, TCursor*, TSoundEngine*, TGarden*, TPalette*, TMainMenu*,
             TMainMenu*, TAnimButton*, TDialogsList*, THelp*, TSaveAsBox*, TSavesManager*>
      savedObjects_;
  TBgManager bg_;
  std::unique_ptr<TStartScreen> screen_;
  std::unique_ptr<TCursor> cursor_;
  editortest::RecordingSoundEngine sound_;
  std::unique_ptr<TGarden> garden_;
  TPalette palette_;
  TMainMenu paletteMenu_;
  TMainMenu gardenMenu_;
  std::unique_ptr<TAnimButton> reseter_;
  std::unique_ptr<TDialogsList> dialogs_;
  SpyHelp help_;
  std::unique_ptr<TSaveAsBox> box_;
  TSavesManager saves_;

  std::map<int, std::function<void()>> script_;  // input pushed in frame n
  std::function<void(int)> track_;               // looks at frame n before the script
  std::vector<std::string> messages_;
  std::uint32_t now_ = 200000;
  std::uint32_t clockStep_ = 17;
};

std::string EditorTest::res_;

TEST_F(EditorTest, MusicAndAmbiencePerLayout) {
  struct Case {
    const char* layout;
    const char* track;
    const char* pack;
  };
  const Case cases[] = {{"wiocha", "muzyka2", "wioska"}, {"plaza", "muzyka3", "plaza"},
                        {"park", "muzyka2", "parki"},    {"hotdog", "muzyka2", "parki"},
                        {"plac", "muzyka3", "plac"},     {"market", "muzyka3", "market"}};
  // At 6000 ms per frame more than five seconds pass at once, so an ambience pack plays before
  // leaving.
  clockStep_ = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    sound_.music.clear();
    sound_.packs.clear();
    WriteGarden("data/save1.sav", "G", c.layout);
    LeaveWithoutSaving(1);
    EXPECT_EQ(StartGarden("data/save1.sav"), 0);
    // The layout's track plays on entry, then muzyka1 on leaving.
    EXPECT_EQ(sound_.music, (std::vector<std::string>{c.track, "muzyka1"}));
    ASSERT_FALSE(sound_.packs.empty());
    EXPECT_EQ(sound_.packs[0], c.pack);
  }
}

TEST_F(EditorTest, AmbientSoundAfterMoreThanFiveSecondsThenEveryFive) {
  WriteGarden("data/save1.sav", "G", "park");
  clockStep_ = 2500;  // frame n starts 2500 * n ms after entry
  std::vector<int> packFrames;
  size_t seen = 0;
  track_ = [&](int frame) {
    if (sound_.packs.size() != seen) packFrames.push_back(frame);
    seen = sound_.packs.size();
  };
  // Frame n falls at 2500n ms. Frame 3, at 7500 ms, is the first past 5000. Frame 5 is only 5000
  // ms after frame 3, so the next pack comes at frame 6.
  LeaveWithoutSaving(7);
  StartGarden("data/save1.sav");
  // 5000 ms exactly is not enough: frames 2 and 5 play nothing.
  EXPECT_EQ(packFrames, (std::vector<int>{3, 6}));
}

TEST_F(EditorTest, HelpShowsUntilTheFirstNewPress) {
  WriteGarden("data/save1.sav", "G", "park");
  std::vector<int> drawn;
  TrackHelp(drawn);
  // Held since before entry: flushed, so it does not count.
  testsupport::PushClick(400, 400);
  script_[2] = [] { Click({400, 400}); };
  script_[4] = [] { testsupport::PushMouseButton(plat::kMouseLeft, false); };
  LeaveWithoutSaving(6);
  StartGarden("data/save1.sav");
  // The help is recorded at frames 0 to 2 and not after the press pushed at frame 2, and that
  // press clears helpShow.
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(helpShow, 0);

  // The next visit shows no help at all.
  help_.draws = 0;
  script_.clear();
  track_ = nullptr;
  LeaveWithoutSaving(1);
  StartGarden("data/save1.sav");
  EXPECT_EQ(help_.draws, 0);
}

TEST_F(EditorTest, AQuestionOpenedUnderTheHelpClosesIt) {
  WriteGarden("data/save1.sav", "G", "park");
  std::vector<int> drawn;
  TrackHelp(drawn);
  // The first press of the visit lands on Main menu, then No.
  LeaveWithoutSaving(2);
  StartGarden("data/save1.sav");
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
}

TEST_F(EditorTest, PaletteAnswersAndTheShovelButton) {
  WriteGarden("data/save1.sav", "G", "park");
  struct Step {
    Point click;
    const char* label;
    int heldAfter;  // brush id held after the click, 0 for the shovel
    int trawaAfter;
    int grassAfter;
  };
  // Grass items set grassIndex and play trawa only when the grass changes. The head, item 0, the
  // shovel and the clear button all drop the held brush.
  const Step steps[] = {
      {kHead, "head opens the group", 0, 0, 0},  {kFlowerItem, "brush item", 21, 0, 0},
      {kGrass1Item, "another grass", 0, 1, 1},   {kFlowerItem, "brush again", 21, 1, 1},
      {kGrass1Item, "same grass", 0, 1, 1},      {kFlowerItem, "brush again", 21, 1, 1},
      {kHead, "head drops the brush", 0, 1, 1},  {kFlowerItem, "brush again", 21, 1, 1},
      {kZeroItem, "item with id 0", 0, 1, 1},    {kFlowerItem, "brush again", 21, 1, 1},
      {kShovelButton, "shovel button", 0, 1, 1}, {kFlowerItem, "brush again", 21, 1, 1},
      {kGrass0Item, "grass back to 0", 0, 2, 0}, {kFlowerItem, "brush again", 21, 2, 0},
      {kClearButton, "clear button", 0, 2, 0},   {kClearNo, "no to clear", 0, 2, 0},
  };
  const int n = static_cast<int>(std::size(steps));
  for (int i = 0; i < n; ++i) {
    const Point p = steps[i].click;
    script_[i] = [p] { Click(p); };
  }
  LeaveWithoutSaving(n);
  std::vector<std::string> failures;
  // Step i is clicked at frame i and checked at frame i + 1, hence steps[frame - 1]. Failures are
  // collected and reported once rather than asserted inside the hook.
  track_ = [&](int frame) {
    if (frame < 1 || frame > n) return;
    const Step& s = steps[frame - 1];
    const int held = palette_.current ? palette_.current->id : 0;
    // The shovel button must show exactly while a brush is held.
    const bool shovelShown =
        testsupport::PixelNear(kShovelButton.x, kShovelButton.y, {255, 0, 255});
    if (held != s.heldAfter || sound_.Count(sound_.sfx, "trawa") != s.trawaAfter ||
        bg_.grassIndex != s.grassAfter || shovelShown != (held != 0)) {
      failures.push_back(std::string(s.label) + ": held " + std::to_string(held) + ", trawa " +
                         std::to_string(sound_.Count(sound_.sfx, "trawa")) + ", grass " +
                         std::to_string(bg_.grassIndex) + ", shovel " +
                         (shovelShown ? "shown" : "hidden"));
    }
  };
  StartGarden("data/save1.sav");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(EditorTest, ClearAndSaveQuestions) {
  WriteGarden("data/save1.sav", "G", "plac", {"21?300?300", "21?400?300"});
  const std::string before = *plat::ReadWholeFile(DocPath("data/save1.sav"));
  std::map<int, size_t> objects;
  std::map<int, bool> questionShown;
  track_ = [&](int frame) {
    objects[frame] = garden->objects.size();
    questionShown[frame] = dialogList->current != nullptr;
  };
  script_[0] = [] { Click(kClearButton); };
  script_[1] = [] { Click(kClearNo); };
  script_[2] = [] { Click(kClearButton); };
  script_[3] = [] { Click(kClearYes); };
  script_[4] = [] { Click(kBackButton); };
  script_[5] = [] { Click(kSaveCancel); };
  LeaveWithoutSaving(6);
  StartGarden("data/save1.sav");

  // Each check reads the frame after its click: 1 after clear, 2 after no, 4 after yes, 5 after
  // back, 6 after cancel, and 7 after the last back.
  EXPECT_TRUE(questionShown[1]);
  EXPECT_EQ(objects[2], 2u) << "no keeps the garden";
  EXPECT_EQ(objects[4], 0u) << "yes empties it";
  EXPECT_EQ(bg_.current->path, "gfx/backgrounds/plac");
  EXPECT_TRUE(questionShown[5]);
  EXPECT_FALSE(questionShown[6]) << "cancel goes back to editing";
  EXPECT_TRUE(questionShown[7]);
  // No save was made, so the file is byte for byte as written and no new save file appears.
  EXPECT_EQ(*plat::ReadWholeFile(DocPath("data/save1.sav")), before);
  EXPECT_FALSE(Exists("data/save2.sav"));
}

TEST_F(EditorTest, LeavingResetsHelpEmptiesTheGardenAndWritesOptions) {
  WriteGarden("data/save1.sav", "G", "park", {"21?300?300"});
  LeaveWithoutSaving(1);
  StartGarden("data/save1.sav");
  EXPECT_EQ(helpShow, 0);
  EXPECT_TRUE(garden->objects.empty());
  EXPECT_EQ(dialogList->current, nullptr);
  ASSERT_FALSE(sound_.music.empty());
  EXPECT_EQ(sound_.music.back(), "muzyka1");
  // A normal leave writes the options file, now with helpShow=0.
  const auto options = plat::ReadWholeFile(DocPath("data/options.ini"));
  ASSERT_TRUE(options.has_value());
  EXPECT_NE(options->find("helpShow=0\r\n"), std::string::npos) << *options;
}

TEST_F(EditorTest, CancelledChooserLeavesEverythingAsItWas) {
  // An empty file name opens the background chooser first, and Escape at its first frame cancels
  // it before the editor starts.
  bgChooserFrameHook = [](int frame) {
    if (frame == 0) PushKeyTap(plat::kKeyEscape);
  };
  EXPECT_EQ(StartGarden(""), 0);
  EXPECT_TRUE(sound_.music.empty());
  EXPECT_EQ(helpShow, 1);
  EXPECT_FALSE(Exists("data/options.ini"));
}

TEST_F(EditorTest, CloseRequestEndsTheProgramWithoutWritingOptions) {
  WriteGarden("data/save1.sav", "G", "park");
  script_[1] = [] { testsupport::PushQuit(); };
  // A quit request leaves through plat::ProgramExit and skips the options write that a normal
  // leave does.
  EXPECT_THROW(StartGarden("data/save1.sav"), plat::ProgramExit);
  EXPECT_FALSE(Exists("data/options.ini"));
}

TEST_F(EditorTest, WhereASavedGardenGoes) {
  struct Case {
    const char* label;
    const char* fileName;  // "" for a new garden
    const char* nameInFile;
    const char* browserName;  // what the saves browser or gallery left in currentName
    int backspaces;
    const char* typed;
    const char* writtenTo;  // base path
    const char* untouched;  // a garden file that must stay as it was, or ""
  };
  // A new garden, and a reopened one whose name changed, go to data/save2, the first free number
  // after the existing save1. A reopened garden that keeps its name overwrites its own file. A
  // change of case counts as a new name. A garden from data/temp is never written back to temp.
  const Case cases[] = {
      {"new garden", "", "", "", 0, "Rose", "data/save2", "data/save1.sav"},
      {"reopened, same name", "data/save3.sav", "Rose", "Rose", 0, "", "data/save3",
       "data/save1.sav"},
      {"reopened, other case", "data/save3.sav", "Rose", "Rose", 4, "rose", "data/save2",
       "data/save3.sav"},
      {"gallery, same name", "data/temp", "Tulip", "", 0, "Tulip", "data/save2", "data/temp"},
      {"gallery, other name", "data/temp", "Tulip", "", 0, "Lily", "data/save2", "data/temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    myDocsFolder = testsupport::MakeTempDir();
    plat::CreateDir(DocPath("data"));
    WriteGarden("data/save1.sav", "Other", "park");
    const std::string file = c.fileName;
    if (!file.empty()) {
      WriteGarden(file, c.nameInFile, "hotdog", {"21?300?300"});
    }
    // The reopened garden was sent to the gallery once.
    if (file == "data/save3.sav") {
      // A save that overwrites save3 must remove this .ol file.
      ASSERT_TRUE(plat::WriteWholeFile(DocPath("data/save3.ol"), "1"));
    }
    const std::string untouched = *plat::ReadWholeFile(DocPath(c.untouched));
    saves_.currentName = c.browserName;
    bgChooserFrameHook = [](int frame) {
      if (frame == 0) PushKeyTap(plat::kKeySpace);
    };

    script_.clear();
    script_[0] = [] { Click(kBackButton); };
    script_[1] = [] { Click(kSaveYes); };
    const int backspaces = c.backspaces;
    // Four backspaces erase the four letters of "Rose" already in the box before "rose" is typed.
    script_[2] = [backspaces] {
      for (int i = 0; i < backspaces; ++i) PushKeyTap(plat::kKeyBackspace);
    };
    const std::string typed = c.typed;
    script_[10] = [typed] { PushText(typed); };
    script_[20] = [] { PushKeyTap(plat::kKeyReturn); };
    EXPECT_EQ(StartGarden(file), 0);

    const std::string base = c.writtenTo;
    // When nothing is typed, the name already in the box, the one from the file, is kept.
    const std::string expectedName = c.typed[0] ? c.typed : c.nameInFile;
    EXPECT_EQ(FirstLine(base + ".sav"), expectedName);
    EXPECT_TRUE(Exists(base + ".png"));
    EXPECT_FALSE(Exists(base + ".ol"));
    EXPECT_EQ(*plat::ReadWholeFile(DocPath(c.untouched)), untouched);
    EXPECT_FALSE(Exists("data/temp.sav"));
    if (base != "data/save2") {
      EXPECT_FALSE(Exists("data/save2.sav"));
    }
    EXPECT_EQ(helpShow, 0);
    // Each visit clears helpShow, so it is set again for the next case.
    helpShow = 1;
  }
}

// A full disk or a read-only folder: the player is told, in the game's own
// dialog, and goes on editing the same garden to try again.
TEST_F(EditorTest, AFailedSaveIsToldAndTheGardenStays) {
  WriteGarden("data/temp", "Tulip", "park", {"21?300?300", "21?400?300"});
  const std::string data = DocPath("data");
  // Counts draws of the name box to tell it apart from the failure message, whose OK button sits
  // at the same point.
  struct SpyBox : TSaveAsBox {
    void Draw() override {
      ++draws;
      TSaveAsBox::Draw();
    }
    int draws = 0;
  } box;
  saveAsBox = &box;
  std::map<int, size_t> objects;
  std::map<int, bool> okShown, boxShown;
  int lastFrame = 0, boxDraws = 0;
  track_ = [&](int frame) {
    objects[frame] = garden->objects.size();
    // The name box has an OK button too, at the same place.
    okShown[frame] = testsupport::PixelNear(494, 347, {0, 160, 160});
    boxShown[frame] = box.draws != boxDraws;
    boxDraws = box.draws;
    lastFrame = frame;
  };
  // Where the garden goes is a file, not a folder: the write fails.
  script_[0] = [&] {
    // Moving the data folder aside and putting a file in its place makes the save's write fail.
    ASSERT_EQ(std::rename(data.c_str(), (data + ".away").c_str()), 0);
    ASSERT_TRUE(plat::WriteWholeFile(data, "in the way"));
    Click(kBackButton);
  };
  script_[1] = [] { Click(kSaveYes); };
  script_[10] = [] { PushText("Rose"); };
  script_[20] = [] { PushKeyTap(plat::kKeyReturn); };
  script_[30] = [] { Click({494, 347}); };  // OK
  // The folder is put back after OK. The second attempt, from frame 40 to 50, then succeeds, and
  // with only temp present it writes save1.
  script_[31] = [&] {
    ASSERT_TRUE(plat::DeleteFile(data));
    ASSERT_EQ(std::rename((data + ".away").c_str(), data.c_str()), 0);
  };
  script_[40] = [] { Click(kBackButton); };
  script_[41] = [] { Click(kSaveYes); };
  script_[50] = [] { PushKeyTap(plat::kKeyReturn); };  // the name is still there
  StartGarden("data/temp");

  // The box is drawn up to frame 20 and gone by frame 25, while the OK point is cyan at 25, so
  // that OK belongs to the failure message.
  EXPECT_TRUE(boxShown[20]);
  EXPECT_FALSE(boxShown[25]);
  EXPECT_TRUE(okShown[25]) << "the failure is shown";
  EXPECT_FALSE(okShown[35]) << "OK closes it";
  EXPECT_EQ(objects[35], 2u) << "the garden is kept";
  EXPECT_GE(lastFrame, 50) << "the editor stayed open";
  EXPECT_EQ(FirstLine("data/save1.sav"), "Rose");
  EXPECT_TRUE(Exists("data/save1.png"));
}

// Space picks the layout in the chooser and is the shovel key in the
// editor; neither it nor Return may type into the name box opened later.
TEST_F(EditorTest, KeysPressedBeforeTheNameBoxDontTypeInIt) {
  struct Case {
    const char* label;
    const char* fileName;
    std::vector<int> editorKeys;
  };
  const Case cases[] = {
      {"layout picked with Space", "", {}},
      {"Space then Return while editing a download",
       "data/temp",
       {plat::kKeySpace, plat::kKeyReturn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    myDocsFolder = testsupport::MakeTempDir();
    plat::CreateDir(DocPath("data"));
    WriteGarden("data/temp", "Tulip", "park");
    saves_.currentName.clear();
    bgChooserFrameHook = [](int frame) {
      if (frame == 0) PushKeyTap(plat::kKeySpace);
    };
    script_.clear();
    const std::vector<int> keys = c.editorKeys;
    // Keys pressed while editing, before the name box opens at frame 2.
    script_[0] = [keys] {
      for (int k : keys) PushKeyTap(k);
    };
    script_[1] = [] { Click(kBackButton); };
    script_[2] = [] { Click(kSaveYes); };
    script_[10] = [] { PushText("Rose"); };
    script_[20] = [] { PushKeyTap(plat::kKeyReturn); };
    StartGarden(c.fileName);
    // Exactly "Rose": no stray space and no early Return from keys pressed before the box opened.
    EXPECT_EQ(FirstLine("data/save1.sav"), "Rose");
  }
}

}  // namespace
