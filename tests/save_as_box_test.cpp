/*
 * Drives TSaveAsBox::check through input events queued on a test screen, one check call standing
 * for one editor frame. The fixture points bundleDir at a temporary folder holding only an opaque
 * OK button picture and swaps soundEngine for a recording engine, putting both back in TearDown
 * once the box is gone. check returns 1 while the box stays open and 0 once a name is confirmed.
 * The tests pin down the character filter, the twenty-character limit, backspace, presets already
 * past the limit, and an OK click that arrives together with a typed letter.
 */
#include "garden/save_as_box.h"

#include <gtest/gtest.h>

#include <string>

#include "common/globals.h"
#include "editor_fixtures.h"
#include "platform/input.h"
#include "platform/system.h"
#include "support/screen.h"

namespace {

using editortest::SolidPng;
using testsupport::PushClick;
using testsupport::PushKeyTap;
using testsupport::PushText;

class SaveAsBoxTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    oldBundle_ = bundleDir;
    const std::string res = testsupport::MakeTempDir();
    // A fully opaque OK strip, so any point of it counts as a hit.
    SolidPng(res, "gfx/buttons/ok.png", 136, 64, 40, 160, 40);
    bundleDir = res + "/";
    oldSound_ = soundEngine;
    soundEngine = &sound_;
    box_ = std::make_unique<TSaveAsBox>();
  }
  void TearDown() override {
    // The box is destroyed first, while the swapped sound engine and bundle folder are still in
    // place.
    box_.reset();
    soundEngine = oldSound_;
    bundleDir = oldBundle_;
    ScreenTest::TearDown();
  }

  // One call of check per typed character, as the editor does once a frame.
  int CheckTimes(int n) {
    // Starting at 1 makes n = 0 report the box as still open.
    int r = 1;
    for (int i = 0; i < n; ++i) r = box_->check();
    return r;
  }

  std::unique_ptr<TSaveAsBox> box_;
  editortest::RecordingSoundEngine sound_;
  TSoundEngine* oldSound_ = nullptr;
  std::string oldBundle_;
};

TEST_F(SaveAsBoxTest, EmptyTextIsNotConfirmedByReturnOrOk) {
  PushKeyTap(plat::kKeyReturn);
  EXPECT_EQ(box_->check(), 1);
  // A point on the OK button; with empty text the click is refused, just as Return was.
  PushClick(494, 347);
  EXPECT_EQ(box_->check(), 1);
  EXPECT_EQ(box_->text, "");
}

TEST_F(SaveAsBoxTest, TypingKeepsLettersDigitsAndSpaceUpToTwenty) {
  PushText("Ab 9-_.!x");
  CheckTimes(9);
  EXPECT_EQ(box_->text, "Ab 9x");

  box_->text.clear();
  PushText("abcdefghijklmnopqrstu");  // 21 letters
  CheckTimes(21);
  EXPECT_EQ(box_->text, "abcdefghijklmnopqrst");
  // Removing the twentieth letter makes room, so Z is appended instead of being dropped.
  PushKeyTap(plat::kKeyBackspace);
  PushText("Z");
  CheckTimes(2);
  EXPECT_EQ(box_->text, "abcdefghijklmnopqrsZ");
}

TEST_F(SaveAsBoxTest, BackspaceShortensAndLeavesEmptyTextAlone) {
  box_->text = "ab";
  for (int i = 0; i < 3; ++i) {
    PushKeyTap(plat::kKeyBackspace);
    EXPECT_EQ(box_->check(), 1);
  }
  EXPECT_EQ(box_->text, "");
}

TEST_F(SaveAsBoxTest, PresetNameIsTakenUnchangedAndNotLengthened) {
  const std::string preset = "A garden, with a long name!";
  box_->text = preset;
  PushText("x");
  // At or past the limit, typed letters are dropped, yet Return still confirms the preset
  // unchanged.
  EXPECT_EQ(box_->check(), 1);
  EXPECT_EQ(box_->text, preset);
  PushKeyTap(plat::kKeyReturn);
  EXPECT_EQ(box_->check(), 0);
  EXPECT_EQ(box_->text, preset);
}

TEST_F(SaveAsBoxTest, SpacesOnlyAreAName) {
  PushText("  ");
  CheckTimes(2);
  PushKeyTap(plat::kKeyReturn);
  EXPECT_EQ(box_->check(), 0);
  EXPECT_EQ(box_->text, "  ");
}

TEST_F(SaveAsBoxTest, OkInTheFrameOfATypedLetterDropsTheLetter) {
  PushText("ab");
  CheckTimes(2);
  PushText("c");
  // The letter and the click are queued for the same check: the confirm wins and c is never added.
  PushClick(494, 347);
  EXPECT_EQ(box_->check(), 0);
  EXPECT_EQ(box_->text, "ab");
}

}  // namespace
