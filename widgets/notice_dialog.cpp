#include "widgets/notice_dialog.h"

#include <utility>

#include "common/globals.h"
#include "common/shadowed_text.h"
#include "platform/input.h"
#include "sound/sound_engine.h"
#include "widgets/collide.h"
#include "widgets/dialogs.h"

namespace {

constexpr int kOkWidth = 68;
constexpr int kOkHeight = 64;
constexpr int kTextX = 485;  // the centre of the frame's inside
constexpr int kFirstLineY = 238;
constexpr int kLineGap = 40;

}  // namespace

TNoticeDialog::TNoticeDialog(std::vector<std::string> text) : lines(std::move(text)) {
  // Loaded quietly: the same picture as the name box's OK, which start-up
  // already reported if it were missing.
  okImage = plat::LoadAnimImage(bundleDir + "gfx/buttons/ok.png", kOkWidth, kOkHeight, 0, 2);
  headFont = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 28, true);
  font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 20, true);
}

void TNoticeDialog::Draw() {
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetAlpha(1);
  plat::SetColor(255, 255, 255);
  DrawDialogFrame(left, top, 28, 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    DrawShadowedText(lines[i], kTextX, kFirstLineY + static_cast<int>(i) * kLineGap,
                     i == 0 ? headFont : font, 1, 255, 255, 255);
  }
  plat::DrawImage(okImage, okX, okY, okOver != 0 ? 1 : 0);
}

int TNoticeDialog::Check() {
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  // Without its picture the button still answers over its place.
  const bool over = okImage ? CursorBoxHitsImage(okImage, 0, okX, okY, mx - 5, my - 5, 10, 10)
                            : mx >= okX && mx < okX + kOkWidth && my >= okY && my < okY + kOkHeight;
  if (!over) {
    okOver = 0;
    return 0;
  }
  if (okOver == 0 && soundEngine) soundEngine->PlaySfx("przycisk");
  okOver = 1;
  if (!plat::MouseDown(plat::kMouseLeft)) return 0;
  plat::FlushMouse();
  return 1;
}
