// The saved-gardens screens on an offscreen display with the game's own
// pictures, a temporary per-user folder, a stopped clock that moves one
// frame at a time, recorded effects and input scripted per screen frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/cursor.h"
#include "common/globals.h"
#include "editor_fixtures.h"
#include "garden/background.h"
#include "garden/garden.h"
#include "garden/palette.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "shell/start_screen.h"
#include "support/paths.h"
#include "support/screen.h"
#include "widgets/dialogs.h"

namespace savestest {

// The manager with what the browser passes to its grid and its upload
// written down; the upload answers `uploadAnswer` without sending, unless
// told to send for real.
class SpyManager : public TSavesManager {
 public:
  void DrawThumbs(int scroll) override {
    scrolls.push_back(scroll);
    TSavesManager::DrawThumbs(scroll);
  }
  int Upload(const TSave& save) override {
    uploads.push_back({save.name, userName, save.path});
    return realUpload ? TSavesManager::Upload(save) : uploadAnswer;
  }

  std::vector<int> scrolls;
  std::vector<std::tuple<std::string, std::string, std::string>> uploads;  // name, author, path
  int uploadAnswer = 1;
  bool realUpload = false;  // send to ogHost after all
};

// Thumbnail colours, one per garden number.
inline testsupport::Rgba ThumbColour(int n) { return {40 + 20 * n, 250 - 20 * n, 90, 255}; }

class SavesTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    saved_ = {bundleDir, myDocsFolder, userName, ogHost};
    savedObjects_ = {sScreen, cursor,  soundEngine, dialogList,
                     garden,  palette, bgManager,   savesMgr};
    bundleDir = TestResourceDir();
    myDocsFolder = testsupport::MakeTempDir() + "docs";
    plat::CreateDirs(myDocsFolder + "/data");
    userName = "undefined";
    plat::SetClockHook([this] { return now_; });
    plat::SetMessageHook([this](const std::string& m) { messages_.push_back(m); });

    soundEngine = &sound_;
    screen_ = std::make_unique<TStartScreen>();
    sScreen = screen_.get();
    cursor_ = std::make_unique<TCursor>();
    cursor = cursor_.get();
    dialogs_ = std::make_unique<TDialogsList>();
    dialogs_->AddDialog("gfx/text/clear.png", 2, 0);
    dialogs_->AddDialog("gfx/text/save.png", 1, 1);
    dialogs_->AddDialog("", 3, 0);
    dialogList = dialogs_.get();
    bgManager = &bg_;
    bg_.AddBackground("gfx/backgrounds/park");
    bg_.AddBackground("gfx/backgrounds/plaza");
    palette = &palette_;
    palette_.addBrush("gfx/brushes/fontanna3", 5, Fountain, 0, 0);
    palette_.addBrush("gfx/brushes/bukiet1", 21, Flower, 0, 0);
    garden_ = std::make_unique<TGarden>();
    garden = garden_.get();
    mgr_ = std::make_unique<SpyManager>();
    savesMgr = mgr_.get();

    savesFrameHook = [this](SavesScreen s, int frame) {
      now_ += 17;
      ++drawn_[s];
      if (++total_ > 3000) throw std::runtime_error("the saves screens never left");
      if (s == SavesScreen::Browser) {
        listed_.clear();
        for (const auto& save : mgr_->saves) listed_.push_back({save->path, save->name});
      }
      if (track_) track_(s, frame);
      // One-shot, so that a later entry into the same screen can be
      // scripted from inside an earlier step.
      auto it = script_.find({s, frame});
      if (it != script_.end()) {
        auto step = std::move(it->second);
        script_.erase(it);
        step();
      }
    };
  }

  void TearDown() override {
    savesFrameHook = nullptr;
    garden->RemoveObjects(1);
    mgr_.reset();
    std::tie(sScreen, cursor, soundEngine, dialogList, garden, palette, bgManager, savesMgr) =
        savedObjects_;
    std::tie(bundleDir, myDocsFolder, userName, ogHost) = saved_;
    plat::SetClockHook(nullptr);
    plat::SetMessageHook(nullptr);
    ScreenTest::TearDown();
  }

  std::string Doc(const std::string& rel) const { return myDocsFolder + "/" + rel; }
  bool Exists(const std::string& rel) const { return plat::FileType(Doc(rel)) != plat::kFileNone; }

  // A garden file: name, layout, grass 0, objects "id?x?y".
  void WriteGarden(const std::string& rel, const std::string& name,
                   const std::string& layout = "park",
                   const std::vector<std::string>& objects = {}) {
    std::string text = name + "\r\ngfx/backgrounds/" + layout + "\r\n0\r\n";
    for (const std::string& o : objects) text += o + "\r\n";
    ASSERT_TRUE(plat::WriteWholeFile(Doc(rel), text));
  }
  // data/saveN.sav named "Garden N" with its thumbnail in ThumbColour(n).
  void WriteSave(int n, const std::string& layout = "park") {
    const std::string base = "data/save" + std::to_string(n);
    WriteGarden(base + ".sav", "Garden " + std::to_string(n), layout);
    testsupport::WriteSolidPng(Doc(base + ".png"), 256, 192, ThumbColour(n));
  }
  void WriteSaves(int count) {
    for (int n = 1; n <= count; ++n) WriteSave(n);
  }
  // The garden number of a listed record ("data/save7.sav" gives 7).
  static int Number(const TSave& s) { return std::stoi(s.path.substr(9, s.path.size() - 13)); }

  // Input pushed in frame `frame` of screen `s` (frames count from 0 on
  // each entry into a screen).
  void At(SavesScreen s, int frame, std::function<void()> f) { script_[{s, frame}] = std::move(f); }
  void AtBrowser(int frame, std::function<void()> f) {
    At(SavesScreen::Browser, frame, std::move(f));
  }

  // A fresh press at (x, y), held until Release.
  static void Press(int x, int y) {
    testsupport::PushMouseButton(plat::kMouseLeft, false);
    testsupport::PushClick(x, y);
  }
  static void Release() { testsupport::PushMouseButton(plat::kMouseLeft, false); }
  // Key down, its character when it types one, key up.
  static void Tap(int vk) {
    testsupport::PushKey(vk, true);
    if (vk == ' ' || (vk >= 'A' && vk <= 'Z')) testsupport::PushText(std::string(1, char(vk)));
    testsupport::PushKey(vk, false);
  }
  static void Type(const std::string& text) { testsupport::PushText(text); }

  // Where the screens' buttons are.
  struct Point {
    int x, y;
  };
  static constexpr Point kUpButton{863, 184};
  static constexpr Point kDownButton{863, 588};
  static constexpr Point kLoadButton{717, 678};
  static constexpr Point kCancelButton{310, 678};
  static constexpr Point kViewButton{512, 678};
  static constexpr Point kSendButton{115, 300};
  static constexpr Point kDeleteButton{115, 450};
  static constexpr Point kYes{420, 347};
  static constexpr Point kNo{589, 347};
  static constexpr Point kOkButton{494, 347};
  static constexpr Point kPreviewNext{730, 729};
  static constexpr Point kPreviewPrevious{272, 729};
  static constexpr Point kPreviewLoad{567, 729};
  static constexpr Point kPreviewCancel{440, 729};
  // Inside the thumbnail of grid cell n (0-based) with the grid at rest on row 0.
  static Point Cell(int n) { return {236 + 296 * (n % 2) + 128, 150 + 252 * (n / 2) + 96}; }

  std::tuple<std::string, std::string, std::string, std::string> saved_;
  std::tuple<TStartScreen*, TCursor*, TSoundEngine*, TDialogsList*, TGarden*, TPalette*,
             TBgManager*, TSavesManager*>
      savedObjects_;
  editortest::RecordingSoundEngine sound_;
  std::unique_ptr<TStartScreen> screen_;
  std::unique_ptr<TCursor> cursor_;
  std::unique_ptr<TDialogsList> dialogs_;
  TBgManager bg_;
  TPalette palette_;
  std::unique_ptr<TGarden> garden_;
  std::unique_ptr<SpyManager> mgr_;

  std::map<std::pair<SavesScreen, int>, std::function<void()>> script_;
  std::function<void(SavesScreen, int)> track_;  // looks at each frame before the script
  std::map<SavesScreen, int> drawn_;             // frames drawn per screen
  // The browser's list as last drawn: path and name, in cell order.
  std::vector<std::pair<std::string, std::string>> listed_;
  int total_ = 0;
  std::vector<std::string> messages_;
  std::uint32_t now_ = 500000;
};

}  // namespace savestest
