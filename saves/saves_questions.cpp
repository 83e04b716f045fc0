// The saves browser's two questions: delete a garden, and the player's name.
#include "common/cursor.h"
#include "common/globals.h"
#include "common/options.h"
#include "common/shadowed_text.h"
#include "common/title_backdrop.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "saves/saves_manager.h"
#include "saves/user_name_box.h"
#include "widgets/dialogs.h"

namespace {

// The yes/no dialog without a text picture, registered at start-up.
constexpr int kDeleteDialog = 3;

}  // namespace

int TSavesManager::DeleteSave(const std::string& name) {
  // The delete button acts while held: without this a press still held
  // when the question opens would answer it as soon as the mouse slid
  // over Yes.
  plat::FlushMouse();
  dialogList->ShowDialog(kDeleteDialog);
  plat::SetFont(bigFont);
  int answer = 0;
  for (int frameNo = 0;; ++frameNo) {
    answer = dialogList->Check();
    if (answer != 0) break;
    plat::Cls();
    titleBackdrop->Rysuj(1);
    dialogList->Draw();
    DrawShadowedText("Do You realy want delete", 365, 248, nullptr, 0, 255, 255, 255);
    const std::string question = name + "?";
    DrawShadowedText(question, 500 - plat::TextWidth(question) / 2, 278, nullptr, 0, 255, 255, 255);
    cursor->Draw();
    if (savesFrameHook) savesFrameHook(SavesScreen::DeleteQuestion, frameNo);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
  dialogList->ShowDialog(0);
  return answer;
}

int TSavesManager::GetUserName() {
  TUserNameBox box;
  box.maxLen = 15;
  box.textX = 495;
  box.textY = 278;
  box.text = userName == "undefined" ? std::string() : userName;
  // Keys typed on earlier screens must not become the name.
  plat::FlushChars();
  for (int frameNo = 0;; ++frameNo) {
    const int r = box.check();
    plat::Cls();
    titleBackdrop->Rysuj(1);
    box.Draw(bigFont);
    DrawShadowedText("Enter your name:", 410, 248, bigFont, 0, 255, 255, 255);
    cursor->Draw();
    if (savesFrameHook) savesFrameHook(SavesScreen::NamePrompt, frameNo);
    plat::Flip();
    if (r == 0 && !box.text.empty() && box.text != "undefined") break;
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
  userName = box.text;
  WriteOptions();
  return 0;
}
