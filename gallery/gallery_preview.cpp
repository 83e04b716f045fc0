// The preview of a downloaded gallery garden, with one vote from 1 to 5.
#include "common/cursor.h"
#include "common/globals.h"
#include "common/shadowed_text.h"
#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"
#include "gallery/online_gallery.h"
#include "garden/garden.h"
#include "garden/garden_layer.h"
#include "platform/input.h"
#include "platform/system.h"
#include "widgets/kvl_button.h"

// Shows the downloaded garden under a Load and a Cancel button and five vote buttons, one frame
// per pass, until the player leaves: Esc or Cancel returns 0, Return or Load returns 1. Either way
// the shown garden is taken down and input flushed before returning.
int TOnlineGallery::StartGallery(const std::string& author, const std::string& name,
                                 const std::string& gardenId) {
  garden->LoadObjects(kDownloadedGarden);
  TMainMenu buttons;
  TKVLMenu votes;
  buttons.addSubMenu(535, 705, 65, 47, "gfx/buttons/load.png", 3, 0);
  buttons.addSubMenu(390, 705, 100, 47, "gfx/buttons/cancelMale.png", 4, 0);
  votes.AddItem(
      CreateTextAnimButton("gfx/buttons/vote.png", 820, 110, 1, "1", smallFont, 1, -20, 0));
  for (int v = 2; v <= 5; ++v) {
    // The later vote buttons reuse the first one's picture, each 30 pixels further right: 2 at 850
    // up to 5 at 940, after 1 at 820.
    votes.AddItem(CreateTextAnimButton(votes.GetItem(1)->image, 790.0f + 30.0f * v, 110, v,
                                       std::to_string(v), smallFont, 1, -20, 0));
  }

  int result = 0;
  for (int frameNo = 0;; ++frameNo) {
    const int button = buttons.Check();
    const int vote = votes.State();
    // Clearing enabled makes later states of the vote buttons send nothing, and the mouse flush
    // keeps the voting press from carrying on.
    if (vote != 0 && votes.enabled != 0) {
      votes.enabled = 0;  // one vote per preview
      plat::FlushMouse();
      VoteRequest(gardenId, vote, PlayerStopsWait);  // Esc gives it up; the check below leaves
    }
    // Esc is tested before Return, so the two held together cancel.
    if (plat::KeyDown(plat::kKeyEscape) || button == 4) break;
    if (plat::KeyDown(plat::kKeyReturn) || button == 3) {
      result = 1;
      break;
    }

    plat::Cls();
    DrawGardenScene();
    buttons.Draw();
    votes.Draw(1.0f);
    DrawShadowedText("Name: " + name, 50, 50, font, 0, 255, 255, 255);
    DrawShadowedText("Author: " + author, 50, 80, font, 0, 255, 255, 255);
    DrawShadowedText("Rate this garden", 800, 50, font, 0, 255, 255, 255);
    cursor->Draw();
    if (galleryPreviewFrameHook) galleryPreviewFrameHook(frameNo);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }

  garden->RemoveObjects(1);
  DropGardenLayer();
  plat::FlushMouse();
  plat::FlushKeys();
  return result;
}
