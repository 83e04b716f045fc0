// Offscreen surfaces: a texture the game renders into through a framebuffer.
#include "platform/gfx_internal.h"

namespace plat {

Canvas::~Canvas() { Clear(); }

bool Canvas::Ready() const {
  // A canvas filled under an earlier display, or for the other row order of the logical target,
  // reads as not ready.
  return drawn_ && generation_ == gfxi::Generation() && texture_ &&
         topRowFirst_ == gfxi::LogicalTargetIsWindow();
}

void Canvas::Clear() {
  if (drawing_) End();
  // GL objects are deleted only when they belong to the live display; ids from an older generation
  // are just dropped.
  if (generation_ == gfxi::Generation() && gfxi::HaveDisplay()) {
    gfxi::FlushBatch();
    gfxi::DeleteFramebuffer(fbo_);
    GLuint tex = texture_;
    if (tex) glDeleteTextures(1, &tex);
    gfxi::ForgetGlState();
  }
  // Ids of an older display died with its context.
  texture_ = fbo_ = 0;
  generation_ = -1;
  drawn_ = false;
}

bool Canvas::Begin() {
  if (!gfxi::HaveDisplay() || drawing_) return false;
  gfxi::FlushBatch();
  // The texture and framebuffer are made on the first Begin after each display opening: 1024x768,
  // nearest sampling, clamped edges and no initial pixels. If the framebuffer fails, the texture
  // is deleted, the GL state is reapplied and the call returns false.
  if (generation_ != gfxi::Generation() || !fbo_) {
    Clear();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kScreenWidth, kScreenHeight, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLuint fbo = gfxi::MakeFramebuffer(tex);
    if (!fbo) {
      glDeleteTextures(1, &tex);
      gfxi::ApplyGlState();
      return false;
    }
    texture_ = tex;
    fbo_ = fbo;
    generation_ = gfxi::Generation();
  }
  gfxi::BindFramebuffer(fbo_);
  // When the target's row order has changed since the last fill, the old contents are in the wrong
  // orientation, so the order is flipped and the canvas is marked undrawn.
  if (topRowFirst_ != gfxi::LogicalTargetIsWindow()) {
    topRowFirst_ = !topRowFirst_;
    drawn_ = false;
  }
  gfxi::SetUpsideDownTarget(topRowFirst_);
  gfxi::ApplyGlState();
  gfxi::SetDrawingIntoCanvas(true);
  drawing_ = true;
  return true;
}

void Canvas::End() {
  if (!drawing_) return;
  gfxi::FlushBatch();
  gfxi::SetDrawingIntoCanvas(false);
  drawing_ = false;
  // Ready stays true from here until the display is reopened or the canvas is cleared.
  drawn_ = true;
  gfxi::SetUpsideDownTarget(false);
  gfxi::BindLogicalTarget();
  gfxi::ApplyGlState();
}

void Canvas::Copy(float x, float y) {
  if (!Ready() || drawing_) return;
  // The texture coordinates choose the vertical flip: a top-row-first texture maps v from 0 at the
  // top, and the other order maps v from 1 at the top.
  if (topRowFirst_) {
    gfxi::QueueCopy(texture_, x, y, x + kScreenWidth, y + kScreenHeight, 0, 0, 1, 1);
  } else {
    gfxi::QueueCopy(texture_, x, y, x + kScreenWidth, y + kScreenHeight, 0, 1, 1, 0);
  }
}

}  // namespace plat
