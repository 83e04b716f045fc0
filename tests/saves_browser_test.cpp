// The saves browser as a player drives it: selecting, loading, viewing,
// scrolling, deleting and sending, with the preview, the delete question
// and the name prompt it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "gallery/upload.h"
#include "garden/editor.h"
#include "garden/help.h"
#include "garden/save_as_box.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/user_name_box.h"
#include "saves_fixture.h"
#include "shell/game.h"
#include "support/fault_server.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"

namespace savestest {
namespace {

using testsupport::PushKey;
using testsupport::ReadPixel;

// Frames after which the browser has faded in.
constexpr int kFaded = 12;

// Compares red, green and blue only; alpha is ignored. Each channel may differ by up to tolerance,
// so (74,56,38) and (78,52,40) are near at the default 4, but (74,56,38) and (79,56,38) are not.
bool Near(testsupport::Rgba a, testsupport::Rgba b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Leftmost and rightmost x of white text pixels in a band of rows.
std::pair<int, int> WhiteExtent(int x0, int x1, int y0, int y1) {
  // Starting past the 1024-wide screen and below zero, a band with no white pixel returns {1024,
  // -1}, so lo > hi marks an empty result.
  int lo = 1024, hi = -1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const testsupport::Rgba p = ReadPixel(x, y);
      // All three channels must be above 235, so tinted or antialiased edge pixels of the text do
      // not widen the extent.
      if (p.r > 235 && p.g > 235 && p.b > 235) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  }
  return {lo, hi};
}

class SavesBrowserTest : public SavesTest {
 protected:
  // Returns the path of the save chosen with Load, or an empty string when the browser is left
  // without loading.
  std::string Run() { return mgr_->Run("data"); }
  // Counts the recorded thumb effects. The browser and preview play one for each click or step
  // they accept, so the count shows how many inputs took effect.
  int Thumbs() const { return sound_.Count(sound_.sfx, "thumb"); }
};

// With an empty folder, the browser runs kFaded frames of fade, then gets one action a frame until
// Escape; none of them may open a screen, send anything or change the name.
TEST_F(SavesBrowserTest, EmptyFolderFadesInAndEveryActionWaits) {
  mgr_->currentName = "Being edited";
  const testsupport::Rgba panel{74, 56, 38};
  testsupport::Rgba centre[2], button[2];
  track_ = [&](SavesScreen, int frame) {
    // Samples twice: index 0 on the first frame, index 1 once the fade is over.
    if (frame == 0 || frame == kFaded) {
      centre[frame != 0] = ReadPixel(500, 400);
      button[frame != 0] = ReadPixel(835, 184);  // body of the up button
    }
  };
  AtBrowser(kFaded + 1, [] { Press(kLoadButton.x, kLoadButton.y); });
  AtBrowser(kFaded + 2, [] { Press(kViewButton.x, kViewButton.y); });
  AtBrowser(kFaded + 3, [] { Press(kSendButton.x, kSendButton.y); });
  AtBrowser(kFaded + 4, [] { Press(kDeleteButton.x, kDeleteButton.y); });
  AtBrowser(kFaded + 5, [] {
    Release();
    PushKey(plat::kKeyDown, true);
    PushKey(plat::kKeyUp, true);
  });
  AtBrowser(kFaded + 6, [] { Press(kDownButton.x, kDownButton.y); });
  AtBrowser(kFaded + 7, [] { Press(kUpButton.x, kUpButton.y); });
  AtBrowser(kFaded + 8, [] { Tap(plat::kKeyEscape); });
  EXPECT_EQ(Run(), "");
  // Frames 0 through kFaded + 8, the frame of the Escape included.
  EXPECT_EQ(drawn_[SavesScreen::Browser], kFaded + 9);
  EXPECT_EQ(drawn_[SavesScreen::Preview] + drawn_[SavesScreen::DeleteQuestion] +
                drawn_[SavesScreen::NamePrompt],
            0);
  EXPECT_TRUE(mgr_->uploads.empty());
  EXPECT_EQ(Thumbs(), 0);
  EXPECT_EQ(mgr_->currentName, "Being edited");
  // The dialog frame fades in; the buttons are opaque from the first frame.
  EXPECT_TRUE(Near(centre[1], panel)) << centre[1].r << "," << centre[1].g << "," << centre[1].b;
  // On the first frame the dialog centre still differs from the panel by more than 20 in some
  // channel, which is what shows the fade.
  EXPECT_FALSE(Near(centre[0], panel, 20));
  EXPECT_TRUE(Near(button[0], button[1]));
}

TEST_F(SavesBrowserTest, LoadAndViewNeedASelectionAndLoadHandsTheGardenOver) {
  WriteSaves(3);
  // Load and View pressed while the browser is still fading in do nothing.
  AtBrowser(kFaded - 2, [] { Press(kLoadButton.x, kLoadButton.y); });
  AtBrowser(kFaded - 1, [] { Press(kViewButton.x, kViewButton.y); });
  AtBrowser(kFaded + 1, [] { Press(Cell(1).x, Cell(1).y); });
  AtBrowser(kFaded + 2, [] { Release(); });
  AtBrowser(kFaded + 3, [] { Press(kLoadButton.x, kLoadButton.y); });
  const std::string file = Run();
  ASSERT_EQ(listed_.size(), 3u);
  // listed_ holds (path, name) pairs in the order the cells are shown, so cell 1 is listed_[1].
  EXPECT_EQ(file, listed_[1].first);
  EXPECT_EQ(mgr_->currentName, listed_[1].second);
  // The Load press at kFaded + 3 is on the last browser frame, giving kFaded + 4 frames in all.
  EXPECT_EQ(drawn_[SavesScreen::Browser], kFaded + 4);
  EXPECT_EQ(drawn_[SavesScreen::Preview], 0);
  // Only the press on cell 1 sounds; the early Load and View presses do not.
  EXPECT_EQ(Thumbs(), 1);
  // Left as the next visit expects to find it.
  EXPECT_EQ(mgr_->selected, 0);
  EXPECT_TRUE(mgr_->saves.empty());
  EXPECT_EQ(mgr_->onlineBadge, nullptr);
  EXPECT_EQ(mgr_->frame[0], nullptr);
  EXPECT_EQ(mgr_->selectedFrame[7], nullptr);
}

TEST_F(SavesBrowserTest, DoubleClickViewsAndLoadInThePreviewOpensTheGardenShownLast) {
  WriteSaves(3);
  AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
  AtBrowser(kFaded + 1, [] { Release(); });
  // Two presses on the same cell, two frames apart, open the preview on garden 0. Right pressed
  // and released there steps to garden 1, which the preview's Load then returns.
  AtBrowser(kFaded + 2, [] { Press(Cell(0).x, Cell(0).y); });  // 34 ms later
  At(SavesScreen::Preview, 0, [] { PushKey(plat::kKeyRight, true); });
  At(SavesScreen::Preview, 1, [] { PushKey(plat::kKeyRight, false); });
  At(SavesScreen::Preview, 2, [] { Press(kPreviewLoad.x, kPreviewLoad.y); });
  const std::string file = Run();
  EXPECT_EQ(drawn_[SavesScreen::Preview], 3);
  EXPECT_EQ(file, listed_[1].first);
  EXPECT_EQ(mgr_->currentName, listed_[1].second);
  EXPECT_EQ(Thumbs(), 3);  // two clicks, one step
  // The preview leaves the shared garden empty; the editor fills it from the chosen file.
  EXPECT_TRUE(garden->objects.empty());
}

TEST_F(SavesBrowserTest, BackFromThePreviewTheGardenShownLastStaysSelected) {
  WriteSaves(6);
  std::vector<int> selectedInBrowser;
  track_ = [&](SavesScreen s, int) {
    if (s == SavesScreen::Browser) selectedInBrowser.push_back(mgr_->selected);
  };
  AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
  // View with the first garden selected opens the preview on it; the preview then runs for two
  // frames.
  AtBrowser(kFaded + 1, [] { Press(kViewButton.x, kViewButton.y); });
  // Previous from the first garden shows the last; Escape goes back to
  // the browser only: the browser never sees that press.
  At(SavesScreen::Preview, 0, [] { Press(kPreviewPrevious.x, kPreviewPrevious.y); });
  At(SavesScreen::Preview, 1, [] { PushKey(plat::kKeyEscape, true); });
  AtBrowser(kFaded + 5, [] { Press(kLoadButton.x, kLoadButton.y); });
  const std::string file = Run();
  EXPECT_EQ(drawn_[SavesScreen::Preview], 2);
  ASSERT_EQ(listed_.size(), 6u);
  EXPECT_EQ(file, listed_[5].first);
  // Browser frames 0 to kFaded + 1 came before the preview, so index kFaded + 2 is the first frame
  // back. It has the sixth garden selected, selected being 1-based.
  EXPECT_EQ(selectedInBrowser[kFaded + 2], 6);
  // Load at kFaded + 5 ends the browser after kFaded + 6 frames.
  EXPECT_EQ(drawn_[SavesScreen::Browser], kFaded + 6);
}

TEST_F(SavesBrowserTest, HeldDownStepsARowPerFrameThenGlides) {
  WriteSaves(10);
  std::vector<int> rows;
  std::vector<int> selected;
  track_ = [&](SavesScreen, int) {
    rows.push_back(mgr_->scrollRow);
    selected.push_back(mgr_->selected);
  };
  // Held from kFaded on: the row steps once a frame and stops at row 3, though the key stays down
  // until kFaded + 20.
  AtBrowser(kFaded, [] { PushKey(plat::kKeyDown, true); });
  // A press on the left column mid-glide, the mouse then moved right: it
  // counts after the glide, where the mouse is then.
  AtBrowser(kFaded + 10, [] { Press(Cell(0).x, Cell(0).y); });
  AtBrowser(kFaded + 11, [] { testsupport::PushMouseMove(Cell(1).x, Cell(1).y); });
  AtBrowser(kFaded + 20, [] { PushKey(plat::kKeyDown, false); });
  AtBrowser(kFaded + 100, [] { Tap(plat::kKeyEscape); });
  Run();
  // One entry per browser frame, 0 to kFaded + 100.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kFaded + 101));
  EXPECT_EQ(rows[kFaded], 0);
  EXPECT_EQ(rows[kFaded + 1], 1);
  EXPECT_EQ(rows[kFaded + 2], 2);
  EXPECT_EQ(rows[kFaded + 3], 3);
  EXPECT_EQ(rows.back(), 3);
  EXPECT_EQ(Thumbs(), 4);  // three steps and the late click

  // The offset only grows, faster and faster, and rests exactly on row 3.
  const std::vector<int>& s = mgr_->scrolls;
  int rest = -1;
  for (size_t i = 1; i < s.size(); ++i) {
    EXPECT_GE(s[i], s[i - 1]) << i;
    // Rows are 252 pixels apart, so row 3 rests at offset 756; rest is the first frame that
    // reaches it.
    if (rest < 0 && s[i] == 3 * 252) rest = static_cast<int>(i);
  }
  EXPECT_EQ(s.back(), 756);
  ASSERT_GT(rest, 0);
  // More than 40 frames pass between the first step and the offset reaching row 3.
  EXPECT_GT(rest - kFaded, 40);  // a glide, not a jump
  // The last increment before resting exceeds an early one, so the glide speeds up.
  EXPECT_GT(s[rest - 1] - s[rest - 2], s[kFaded + 6] - s[kFaded + 5]);
  // No selection while gliding; then the late press on the right column
  // of row 3 (gardens 7 and 8 of the list).
  EXPECT_EQ(selected[rest - 1], 0);
  // The mouse ends over the right column, and with two gardens a row and a 1-based selection, row
  // 3's right cell is 8.
  EXPECT_EQ(selected.back(), 8);
}

TEST_F(SavesBrowserTest, BothArrowsHeldStepDownAndBackUp) {
  WriteSaves(10);
  // Both arrows are pushed in the same frame and kept down.
  AtBrowser(kFaded, [] {
    PushKey(plat::kKeyDown, true);
    PushKey(plat::kKeyUp, true);
  });
  AtBrowser(kFaded + 3, [] { Tap(plat::kKeyEscape); });
  std::vector<int> rows;
  track_ = [&](SavesScreen, int) { rows.push_back(mgr_->scrollRow); };
  Run();
  // The row stays 0 on every frame, while Thumbs counts six steps: each step down is undone by a
  // step up.
  EXPECT_EQ(rows, std::vector<int>(kFaded + 4, 0));
  EXPECT_EQ(Thumbs(), 6);
  EXPECT_EQ(mgr_->scrolls, std::vector<int>(kFaded + 4, 0));
}

TEST_F(SavesBrowserTest, DeleteAnsweredNoKeepsEverythingAndYesRemovesTheGarden) {
  WriteSaves(3);
  for (int n = 1; n <= 3; ++n) {
    // An empty .ol is placed beside each save, so its removal can be checked along with the save
    // and its picture.
    ASSERT_TRUE(plat::WriteWholeFile(Doc("data/save" + std::to_string(n) + ".ol"), ""));
  }
  std::string victim;
  std::vector<int> selectedAfter;
  std::pair<int, int> askLine, nameLine;
  AtBrowser(kFaded, [] { Press(Cell(1).x, Cell(1).y); });
  AtBrowser(kFaded + 1, [&] {
    // Strips ".sav", four characters, leaving the stem shared by all three files of the chosen
    // save.
    victim = listed_[1].first.substr(0, listed_[1].first.size() - 4);
    Press(kDeleteButton.x, kDeleteButton.y);
  });
  At(SavesScreen::DeleteQuestion, 1, [&] {
    askLine = WhiteExtent(300, 760, 248, 275);
    nameLine = WhiteExtent(300, 760, 278, 305);
    // Keys don't answer the question.
    Tap(plat::kKeyReturn);
    Tap('Y');
  });
  // The question is drawn for four frames, 0 to 3, before No is pressed.
  At(SavesScreen::DeleteQuestion, 3, [] { Press(kNo.x, kNo.y); });
  AtBrowser(kFaded + 2, [&] {
    selectedAfter.push_back(mgr_->selected);
    Press(kDeleteButton.x, kDeleteButton.y);
    // Registered from inside the browser hook; the question's frame count starts again at 0 for
    // this second opening, which is answered at once.
    At(SavesScreen::DeleteQuestion, 0, [] { Press(kYes.x, kYes.y); });
  });
  AtBrowser(kFaded + 3, [&] {
    selectedAfter.push_back(mgr_->selected);
    Tap(plat::kKeyEscape);
  });
  EXPECT_EQ(Run(), "");
  // No kept the files and the selection; yes took all three files away,
  // listed the folder again and cleared the selection.
  EXPECT_EQ(drawn_[SavesScreen::DeleteQuestion], 4 + 1);
  // Cell 1 selects 2 and No keeps it; Yes leaves nothing selected.
  EXPECT_EQ(selectedAfter, (std::vector<int>{2, 0}));
  ASSERT_FALSE(victim.empty());
  for (const char* ext : {".sav", ".png", ".ol"}) EXPECT_FALSE(Exists(victim + ext)) << ext;
  // The folder is listed again after the deletion, so only the other two saves remain.
  EXPECT_EQ(listed_.size(), 2u);
  for (const auto& [path, name] : listed_) {
    EXPECT_NE(path, victim + ".sav");
    EXPECT_TRUE(Exists(path.substr(0, path.size() - 4) + ".png"));
  }
  // "Do You realy want delete" from x 365, the name and "?" centred on 500.
  EXPECT_NEAR(askLine.first, 365, 4);
  EXPECT_NEAR((nameLine.first + nameLine.second) / 2.0, 500, 3);
}

TEST_F(SavesBrowserTest, APressHeldFromTheDeleteButtonDoesNotAnswer) {
  WriteSaves(1);
  AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
  AtBrowser(kFaded + 1, [] { Press(kDeleteButton.x, kDeleteButton.y); });
  // Still held, slid over Yes: not an answer.
  At(SavesScreen::DeleteQuestion, 0, [] { testsupport::PushMouseMove(kYes.x, kYes.y); });
  At(SavesScreen::DeleteQuestion, 3, [] { Press(kNo.x, kNo.y); });
  AtBrowser(kFaded + 2, [] { Tap(plat::kKeyEscape); });
  Run();
  // Only the four frames up to No, with the save untouched.
  EXPECT_EQ(drawn_[SavesScreen::DeleteQuestion], 4);
  EXPECT_TRUE(Exists("data/save1.sav"));
}

TEST_F(SavesBrowserTest, ACloseRequestDuringTheQuestionEndsTheGameAndDeletesNothing) {
  WriteSaves(1);
  AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
  AtBrowser(kFaded + 1, [] { Press(kDeleteButton.x, kDeleteButton.y); });
  At(SavesScreen::DeleteQuestion, 1, [] { testsupport::PushQuit(); });
  // Run must not return: the close is raised as plat::ProgramExit with status 0.
  try {
    Run();
    ADD_FAILURE() << "the browser returned";
  } catch (const plat::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_TRUE(Exists("data/save1.sav"));
  EXPECT_TRUE(Exists("data/save1.png"));
}

TEST_F(SavesBrowserTest, SendAsksTheNameFirstThenMarksTheGardenOnce) {
  WriteSaves(2);
  std::vector<bool> badge;
  track_ = [&](SavesScreen s, int frame) {
    // Sampled only on browser frames from kFaded on, six of them here.
    if (s != SavesScreen::Browser || frame < kFaded) return;
    // The star in the bottom-right corner of the first cell.
    const testsupport::Rgba p = ReadPixel(236 + 226, 150 + 164);
    // A star pixel: high red, fairly high green, low blue.
    badge.push_back(p.r > 200 && p.g > 140 && p.b < 100);
  };
  AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
  // Held down for several frames, across the prompt.
  AtBrowser(kFaded + 1, [] { Press(kSendButton.x, kSendButton.y); });
  At(SavesScreen::NamePrompt, 1, [] {
    // No user name is set, so the send first opens the name prompt; Ann, typed and confirmed
    // there, becomes the author.
    Type("Ann");
    Tap(plat::kKeyReturn);
  });
  AtBrowser(kFaded + 5, [] { Tap(plat::kKeyEscape); });
  Run();
  ASSERT_EQ(mgr_->uploads.size(), 1u);
  // Each upload records the garden's name, its author and the save's path.
  const auto& [name, author, path] = mgr_->uploads[0];
  EXPECT_EQ(name, listed_[0].second);
  EXPECT_EQ(author, "Ann");
  EXPECT_EQ(path, listed_[0].first);
  EXPECT_EQ(userName, "Ann");
  // An .ol file beside the save marks it as sent.
  EXPECT_TRUE(Exists(path.substr(0, path.size() - 4) + ".ol"));
  // The badge shows in the frame of the send.
  EXPECT_EQ(badge, (std::vector<bool>{false, false, true, true, true, true}));
}

TEST_F(SavesBrowserTest, SendIsSkippedWhenSentAndRepeatableWhenTheUploadFails) {
  WriteSaves(2);
  // save1 starts out marked as sent.
  ASSERT_TRUE(plat::WriteWholeFile(Doc("data/save1.ol"), ""));
  userName = "Bo";
  // Uploads answered with 0 do not take, so save2 must stay unmarked however often it is sent.
  mgr_->uploadAnswer = 0;
  int sentCell = -1;
  AtBrowser(kFaded, [&] {
    // The test does not fix the listing order, so the cell holding save1 is looked up.
    sentCell = listed_[0].first == "data/save1.sav" ? 0 : 1;
    const Point p = Cell(sentCell);
    Press(p.x, p.y);
  });
  // Send on the already marked save1 uploads nothing.
  AtBrowser(kFaded + 1, [] { Press(kSendButton.x, kSendButton.y); });
  AtBrowser(kFaded + 3, [&] {
    const Point p = Cell(1 - sentCell);
    Press(p.x, p.y);
  });
  // Held for four frames, then pressed afresh.
  AtBrowser(kFaded + 4, [] { Press(kSendButton.x, kSendButton.y); });
  AtBrowser(kFaded + 8, [] { Press(kSendButton.x, kSendButton.y); });
  AtBrowser(kFaded + 10, [] { Tap(plat::kKeyEscape); });
  Run();
  // Bo is already set, so the name prompt never opens.
  EXPECT_EQ(drawn_[SavesScreen::NamePrompt], 0);
  // Only the garden not sent yet, once per press, and still unmarked.
  ASSERT_EQ(mgr_->uploads.size(), 2u);
  for (const auto& [name, author, path] : mgr_->uploads) {
    EXPECT_EQ(path, "data/save2.sav");
    EXPECT_EQ(author, "Bo");
  }
  EXPECT_FALSE(Exists("data/save2.ol"));
}

TEST_F(SavesBrowserTest, ALoopbackGalleryMarksTheGardenOnlyWhenItTookIt) {
  const struct {
    const char* label;
    int status;
    bool sent;
  } cases[] = {{"accepted", 200, true}, {"refused", 500, false}};
  WriteSaves(1);
  userName = "Ann";
  // realUpload and sendSave route the send through SendSave to the server at ogHost.
  mgr_->realUpload = true;
  mgr_->sendSave = SendSave;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an unmarked save.
    plat::DeleteFile(Doc("data/save1.ol"));
    testsupport::FaultServer server(testsupport::FaultServer::Status(c.status));
    ogHost = server.Host();
    bool badge = false;
    track_ = [&](SavesScreen, int frame) {
      // Read on frame kFaded + 2, the frame after the send.
      if (frame != kFaded + 2) return;
      const testsupport::Rgba p = ReadPixel(236 + 226, 150 + 164);
      badge = p.r > 200 && p.g > 140 && p.b < 100;
    };
    AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
    AtBrowser(kFaded + 1, [] { Press(kSendButton.x, kSendButton.y); });
    AtBrowser(kFaded + 2, [] { Tap(plat::kKeyEscape); });
    Run();
    EXPECT_EQ(badge, c.sent);
    EXPECT_EQ(Exists("data/save1.ol"), c.sent);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The request line starts with POST followed by the gallery's send path.
    EXPECT_EQ(requests[0].rfind("POST " + ogSend + " ", 0), 0u);
    EXPECT_NE(requests[0].find("\r\n\r\nGarden 1\r\n"), std::string::npos);  // the name
    // Name and author each appear as a value set off by a blank line before it and a line break
    // after it.
    EXPECT_NE(requests[0].find("\r\n\r\nAnn\r\n"), std::string::npos);       // the author
  }
}

// A gallery that takes the upload's connection and never reads from it:
// Esc gives the send up, the garden stays unmarked and the browser is left;
// a close ends the game. Both long before the 30 s its answer may take.
TEST_F(SavesBrowserTest, EscOrACloseGivesUpAnUploadThatIsNeverRead) {
  WriteSaves(1);
  userName = "Ann";
  mgr_->realUpload = true;
  mgr_->sendSave = SendSave;
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "Esc");
    testsupport::FaultServer server([close](testsupport::FaultConnection& c) {
      c.Pause(300);  // the game is well inside its wait by now
      if (close) {
        // Raised from the server's thread while the game waits for the upload to finish.
        testsupport::PushQuit();
      } else {
        Tap(plat::kKeyEscape);
      }
      c.Pause(20000);
    });
    ogHost = server.Host();
    AtBrowser(kFaded, [] { Press(Cell(0).x, Cell(0).y); });
    AtBrowser(kFaded + 1, [] { Press(kSendButton.x, kSendButton.y); });
    const auto start = std::chrono::steady_clock::now();
    std::string outcome = "left";
    try {
      Run();
    } catch (const plat::ProgramExit& e) {
      outcome = "exit " + std::to_string(e.status);
    }
    // Well under the 20 s the server holds the connection.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(outcome, close ? "exit 0" : "left");
    EXPECT_EQ(server.Requests(0).size(), 1u);
    EXPECT_FALSE(Exists("data/save1.ol"));
  }
}

// Each case presets userName, types on the prompt's first frame, and expects the accepted name,
// also written as the fifth line of options.ini. A preset of undefined is not shown, so typing
// starts empty; other presets are shown and kept, even with characters that cannot be typed;
// typing stops at fifteen characters. Digits are dropped, so typing Ro 5se gives Ro se, two
// backspaces leave Ro and its space, and za ends it as Ro za.
TEST_F(SavesBrowserTest, NamePromptAcceptsOnlyARealName) {
  const struct {
    const char* preset;
    std::string typed;  // "\r" is Return
    const char* name;
  } cases[] = {
      {"", "Rose\r", "Rose"},
      {"undefined", "Undefined\r", "Undefined"},  // the refusal is case-sensitive
      {"Ann 99!", "\r", "Ann 99!"},               // kept as it is, though not typeable
      {"undefined", "Abcdefghijklmnopq1 \r", "Abcdefghijklmno"},
      {"undefined", "Ro 5se\b\bza\r", "Ro za"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    userName = c.preset;
    At(SavesScreen::NamePrompt, 0, [&] {
      for (char ch : c.typed) {
        if (ch == '\r') {
          Tap(plat::kKeyReturn);
        } else if (ch == '\b') {
          Tap(plat::kKeyBackspace);
        } else {
          Type(std::string(1, ch));
        }
      }
    });
    // 0 once a name is accepted.
    EXPECT_EQ(mgr_->GetUserName(), 0);
    EXPECT_EQ(userName, c.name);
    auto options = plat::LineReader::Open(Doc("data/options.ini"));
    ASSERT_TRUE(options);
    std::vector<std::string> lines;
    // The prompt writes the options file on acceptance; only its first and fifth lines are
    // checked.
    for (int i = 0; i < 5; ++i) lines.push_back(options->ReadLine());
    EXPECT_EQ(lines[0].rfind("fullScreen=", 0), 0u);
    EXPECT_EQ(lines[4], std::string("userName=") + c.name);
  }
}

TEST_F(SavesBrowserTest, NamePromptRefusesEmptyAndUndefinedAndIgnoresEarlierTyping) {
  // Typed on an earlier screen, still queued.
  Type("zz");
  Tap(plat::kKeyReturn);
  std::vector<std::string> texts;
  // OK on empty text is refused.
  At(SavesScreen::NamePrompt, 2, [] { Press(kOkButton.x, kOkButton.y); });
  At(SavesScreen::NamePrompt, 3, [] {
    Type("undefined");
    // undefined as typed is refused too, and its text stays in the box.
    Tap(plat::kKeyReturn);
  });
  At(SavesScreen::NamePrompt, 20, [] {
    // Backspace takes the final d off undefined, then d Kim restores it with a suffix, and
    // undefined Kim is accepted.
    Tap(plat::kKeyBackspace);
    Type("d Kim");
    Tap(plat::kKeyReturn);
  });
  EXPECT_EQ(mgr_->GetUserName(), 0);
  EXPECT_EQ(userName, "undefined Kim");
  // Refusals keep the prompt open, so it runs past frame 20.
  EXPECT_GT(drawn_[SavesScreen::NamePrompt], 20);
}

// Each case presets the text, queues one event and calls check for each character, then compares
// the final text and the last return: 1 while open, 0 once Return confirms a non-empty name. Empty
// text ignores Backspace and Return, and digits and punctuation are dropped. A preset past maxLen
// is kept whole, and letters fit again only below the limit: six backspaces leave Long and its
// space, still five characters, while seven leave Long, so x fits.
TEST_F(SavesBrowserTest, UserNameBoxTypingRules) {
  TUserNameBox box;
  box.maxLen = 5;
  const struct {
    std::string preset;
    std::string typed;  // one check a character; 0 for OK pressed
    std::string text;
    int lastCheck;
  } cases[] = {
      {"", "\b", "", 1},
      {"", "\r", "", 1},
      {"", "a1-Z .", "aZ ", 1},
      {"", "abcdefg", "abcde", 1},
      {"abcde", "\bx", "abcdx", 1},
      {"Long preset", "x", "Long preset", 1},        // shown whole, letters dropped
      {"Long preset", "\b\b\b\b\b\bx", "Long ", 1},  // still not below the limit
      {"Long preset", "\b\b\b\b\b\b\bx", "Longx", 1},
      {"ab", "\r", "ab", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset + " + " + c.typed);
    // Clears input left over from the previous case.
    plat::ResetInput();
    box.text = c.preset;
    int r = -1;
    for (char ch : c.typed) {
      if (ch == '\r') {
        testsupport::PushKeyTap(plat::kKeyReturn);
      } else if (ch == '\b') {
        testsupport::PushKeyTap(plat::kKeyBackspace);
      } else {
        testsupport::PushText(std::string(1, ch));
      }
      r = box.check();
    }
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(r, c.lastCheck);
  }
}

class SavesPreviewTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    // The fountain object is placed at 512,384, where the drawing test looks for it.
    WriteGarden("data/save1.sav", "Fountain", "park", {"5?512?384"});
    WriteGarden("data/save2.sav", "Plaza", "plaza");
    // A garden with an empty name.
    WriteGarden("data/save3.sav", "", "park");
    mgr_->Load("data");
    // Sorted by path, so selected 1, 2 and 3 are save1, save2 and save3.
    std::sort(mgr_->saves.begin(), mgr_->saves.end(),
              [](const auto& a, const auto& b) { return a->path < b->path; });
    mgr_->bigFont = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 24, true);
  }
  int Thumbs() const { return sound_.Count(sound_.sfx, "thumb"); }
  // Leftmost and rightmost x where the frame differs from the bare scene.
  std::pair<int, int> DiffExtent(int x0, int x1, int y0, int y1) const {
    // Same empty result as WhiteExtent: {1024, -1} when nothing differs.
    int lo = 1024, hi = -1;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        // Compared with frame 0 of the background picture; differences up to 24 a channel still
        // count as background.
        const std::uint8_t* p = bg_.image->FramePixels(0).At(x, y);
        if (!Near(ReadPixel(x, y), {p[0], p[1], p[2]}, 24)) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    }
    return {lo, hi};
  }
};

TEST_F(SavesPreviewTest, NothingSelectedReturnsAtOnce) {
  testsupport::PushKeyTap('A');
  // With selected at 0, StartGallery returns 0 without drawing a frame.
  EXPECT_EQ(mgr_->StartGallery(), 0);
  EXPECT_EQ(drawn_[SavesScreen::Preview], 0);
  EXPECT_EQ(plat::KeyHit('A'), 1);  // nothing flushed
}

TEST_F(SavesPreviewTest, DrawsTheGardenOnItsBackgroundWithItsName) {
  // Garden 1 after sorting: Fountain on the park background.
  mgr_->selected = 1;
  testsupport::Rgba object, open, expectedOpen;
  std::pair<int, int> caption;
  At(SavesScreen::Preview, 0, [&] {
    object = ReadPixel(512, 384);
    // A point away from the object, expected to show the bare background.
    open = ReadPixel(900, 300);
    const std::uint8_t* p = bg_.image->FramePixels(0).At(900, 300);
    expectedOpen = {p[0], p[1], p[2]};
    caption = DiffExtent(30, 400, 45, 85);
    PushKey(plat::kKeyEscape, true);
  });
  EXPECT_EQ(mgr_->StartGallery(), 0);
  EXPECT_TRUE(Near(open, expectedOpen));
  const std::uint8_t* p = bg_.image->FramePixels(0).At(512, 384);
  EXPECT_FALSE(Near(object, {p[0], p[1], p[2]}, 20)) << "no fountain drawn";
  EXPECT_NEAR(caption.first, 50, 3);  // the grey copy starts a pixel left
  EXPECT_GT(caption.second, 150);     // "Name: Fountain"
  // Left empty for the editor, the Escape not passed on.
  EXPECT_TRUE(garden->objects.empty());
  EXPECT_FALSE(plat::KeyDown(plat::kKeyEscape));
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  EXPECT_EQ(mgr_->currentName, "Fountain");
}

TEST_F(SavesPreviewTest, StepsWrapAroundTheList) {
  // from and to are 1-based: Next from the third wraps to the first, and Previous from the first
  // wraps to the third.
  const struct {
    int from;
    Point button;
    int to;
  } cases[] = {{3, kPreviewNext, 1},
               {1, kPreviewPrevious, 3},
               {1, kPreviewNext, 2},
               {2, kPreviewPrevious, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    mgr_->selected = c.from;
    sound_.sfx.clear();
    At(SavesScreen::Preview, 0, [&] { Press(c.button.x, c.button.y); });
    At(SavesScreen::Preview, 1, [] { Press(kPreviewCancel.x, kPreviewCancel.y); });
    EXPECT_EQ(mgr_->StartGallery(), 0);
    EXPECT_EQ(mgr_->selected, c.to);
    EXPECT_EQ(Thumbs(), 1);
    // currentPath follows the new selection, saves being indexed from 0.
    EXPECT_EQ(mgr_->currentPath, mgr_->saves[c.to - 1]->path);
  }
}

TEST_F(SavesPreviewTest, HeldKeysStepEveryFrame) {
  mgr_->selected = 1;
  std::vector<int> shown;
  std::vector<std::string> names;
  track_ = [&](SavesScreen, int) {
    shown.push_back(mgr_->selected);
    names.push_back(mgr_->currentName);
  };
  At(SavesScreen::Preview, 0, [] { PushKey(plat::kKeyRight, true); });
  At(SavesScreen::Preview, 5, [] { PushKey(plat::kKeyLeft, true); });  // both held: no move
  At(SavesScreen::Preview, 8, [] {
    PushKey(plat::kKeyRight, false);
    PushKey(plat::kKeyLeft, false);
    PushKey(plat::kKeyReturn, true);
  });
  // Return loads, so StartGallery returns 1 rather than the 0 of Escape or Cancel.
  EXPECT_EQ(mgr_->StartGallery(), 1);
  // Right steps 1, 2, 3 and wraps to 1; while both keys are held, the selection stays at 3.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3, 3, 3, 3}));
  EXPECT_EQ(names[3], "Fountain");
  EXPECT_EQ(names[4], "Plaza");
  // Five right steps, then two thumbs on each of the three frames with both keys held.
  EXPECT_EQ(Thumbs(), 5 + 2 * 3);
  EXPECT_EQ(mgr_->selected, 3);
}

// A key pressed and released within one frame reads as held for that frame.
TEST_F(SavesPreviewTest, KeyTapsWithinOneFrameStepOnceAndLeave) {
  mgr_->selected = 1;
  std::vector<int> shown;
  track_ = [&](SavesScreen, int) { shown.push_back(mgr_->selected); };
  At(SavesScreen::Preview, 0, [] { Tap(plat::kKeyRight); });
  At(SavesScreen::Preview, 3, [] { Tap(plat::kKeyEscape); });
  EXPECT_EQ(mgr_->StartGallery(), 0);
  // One step from 1 to 2 on the tap's frame, none after it.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(Thumbs(), 1);
  // Nothing of the taps is left for the screen after it.
  EXPECT_FALSE(plat::KeyDown(plat::kKeyEscape));
  EXPECT_EQ(plat::KeyHit(plat::kKeyEscape), 0);
  EXPECT_EQ(plat::KeyHit(plat::kKeyRight), 0);
}

// From the title screen's "My gardens" through the browser into the editor
// and back, the way the main loop runs them.
class SavesMainLoopTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    // The editor globals are kept here and restored in TearDown.
    savedEditor_ = {paletteMenu, gardenMenu, reseter, help, saveAsBox};
    paletteMenu = &paletteMenu_;
    gardenMenu = &gardenMenu_;
    // The two garden menu entries that the editor hook presses.
    gardenMenu_.addSubMenu(813, 720, 192, 45, "gfx/buttons/cleanScreen.png", 2, 0);
    gardenMenu_.addSubMenu(5, 720, 197, 45, "gfx/buttons/backToMenu.png", 1, 0);
    reseter_ = CreateAnimButton("gfx/buttons/szufla.png", 700, 735, 1, 1);
    reseter = reseter_.get();
    help_ = std::make_unique<THelp>();
    help = help_.get();
    box_ = std::make_unique<TSaveAsBox>();
    saveAsBox = box_.get();
    helpShow = 0;
  }
  void TearDown() override {
    // Cleared before joining, so no later frame calls into this test's captures.
    editorFrameHook = nullptr;
    for (std::thread& t : clickers_) t.join();
    std::tie(paletteMenu, gardenMenu, reseter, help, saveAsBox) = savedEditor_;
    SavesTest::TearDown();
  }
  // A click on the title screen, which has no frame hook of its own.
  void ClickTitleLater(int x, int y) {
    clickers_.emplace_back([x, y] {
      // Long enough for the title screen to be up when the press arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      Press(x, y);
    });
  }
  int RunMainLoop() {
    try {
      // The status is taken from the plat::ProgramExit that MainLoop throws on exit.
      MainLoop();
    } catch (const plat::ProgramExit& e) {
      return e.status;
    }
  }

  std::tuple<TMainMenu*, TMainMenu*, TAnimButton*, THelp*, TSaveAsBox*> savedEditor_;
  TMainMenu paletteMenu_;
  TMainMenu gardenMenu_;
  std::unique_ptr<TAnimButton> reseter_;
  std::unique_ptr<THelp> help_;
  std::unique_ptr<TSaveAsBox> box_;
  std::vector<std::thread> clickers_;
};

TEST_F(SavesMainLoopTest, MyGardensOpensTheChosenGardenInTheEditor) {
  WriteGarden("data/save1.sav", "Rose", "plaza", {"5?400?400", "21?600?500"});
  WriteGarden("data/save2.sav", "Tulip", "park");
  // 500,315 is My gardens on the title screen.
  ClickTitleLater(500, 315);  // My gardens
  std::string chosen;
  AtBrowser(2, [&] {
    chosen = listed_[0].first;
    Press(Cell(0).x, Cell(0).y);
  });
  AtBrowser(3, [] { Press(kLoadButton.x, kLoadButton.y); });
  size_t objects = 0;
  std::string boxText;
  std::map<int, std::function<void()>> editor = {
      {1,
       [&] {
         objects = garden->objects.size();
         boxText = saveAsBox->text;
         Press(100, 742);  // Main menu
       }},
      {2,
       [&] {
         Press(484, 347);            // no, don't save
         ClickTitleLater(500, 715);  // then Exit on the title screen
       }},
  };
  editorFrameHook = [&](int frame) {
    // Fails the test rather than running forever if the editor never goes back.
    if (frame > 500) throw std::runtime_error("the editor never left");
    auto it = editor.find(frame);
    if (it != editor.end()) it->second();
  };
  EXPECT_EQ(RunMainLoop(), 0);
  // The first cell may hold either garden, so the expectations follow whichever one was chosen.
  const bool rose = chosen == "data/save1.sav";
  EXPECT_EQ(objects, rose ? 2u : 0u);
  EXPECT_EQ(boxText, rose ? "Rose" : "Tulip");
  EXPECT_EQ(mgr_->currentName, rose ? "Rose" : "Tulip");
  // Frames 0 to 3, with Load on the last.
  EXPECT_EQ(drawn_[SavesScreen::Browser], 4);
}

}  // namespace
}  // namespace savestest
