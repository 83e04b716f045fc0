// Drawing state, textures and the quad batch.
#include <algorithm>
#include <cmath>

#include "platform/gfx_internal.h"

namespace plat {

namespace {

struct DrawState {
  int r = 255, g = 255, b = 255;
  float alpha = 1.0f;
  // Alpha blending by default: masked pictures, PNG alpha and text all
  // draw as they look; screens that want a plain copy ask for Solid.
  Blend blend = Blend::Alpha;
  float sx = 1.0f, sy = 1.0f;
  int vx = 0, vy = 0, vw = kScreenWidth, vh = kScreenHeight;
  int clsR = 0, clsG = 0, clsB = 0;
};

DrawState gState;
// A canvas drawn for the window: see SetUpsideDownTarget.
bool gUpsideDown = false;
bool gInCanvas = false;

struct Batch {
  std::vector<gfxi::Vertex> verts;
  GLuint texture = 0;
  Blend blend = Blend::Alpha;
};

Batch gBatch;
constexpr int kDrawsPerFlush = 1024;
// What GL was last told by FlushBatch; forgotten whenever anything else may
// have told it otherwise.
const gfxi::Vertex* gArrays = nullptr;
bool gTextured = false;
GLuint gBound = 0;
int gDrawsSinceFlush = 0;

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

void ApplyBlend(Blend blend) {
  if (blend == Blend::Alpha) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void ApplyScissor() {
  // A full-surface viewport needs no scissor, and clears are faster without.
  if (gState.vx <= 0 && gState.vy <= 0 && gState.vx + gState.vw >= kScreenWidth &&
      gState.vy + gState.vh >= kScreenHeight) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  int w = std::max(gState.vw, 0), h = std::max(gState.vh, 0);
  glScissor(gState.vx, gUpsideDown ? gState.vy : kScreenHeight - gState.vy - h, w, h);
}

}  // namespace

namespace gfxi {

std::array<std::uint8_t, 4> CurrentRgba() {
  float a = std::isnan(gState.alpha) ? 0.0f : std::clamp(gState.alpha, 0.0f, 1.0f);
  return {Byte(gState.r), Byte(gState.g), Byte(gState.b),
          static_cast<std::uint8_t>(std::lround(a * 255.0f))};
}

void ForgetGlState() {
  gArrays = nullptr;
  gTextured = false;
  gBound = 0;
}

void ApplyGlState() {
  ForgetGlState();
  if (!HaveDisplay()) return;
  glDisable(GL_TEXTURE_2D);
  glViewport(0, 0, kScreenWidth, kScreenHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (gUpsideDown) {
    glOrtho(0, kScreenWidth, 0, kScreenHeight, -1, 1);
  } else {
    glOrtho(0, kScreenWidth, kScreenHeight, 0, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  ApplyBlend(gBatch.blend);
  ApplyScissor();
}

void SetUpsideDownTarget(bool upsideDown) { gUpsideDown = upsideDown; }

void SetDrawingIntoCanvas(bool inCanvas) {
  gInCanvas = inCanvas;
  gDrawsSinceFlush = 0;
}

void FrameShown() { gDrawsSinceFlush = 0; }

void ResetDrawingState() {
  gBatch.verts.clear();
  gState = DrawState{};
  gBatch.texture = 0;
  gBatch.blend = gState.blend;
  ResetFont();
  ApplyGlState();
}

void FlushBatch() {
  if (gBatch.verts.empty()) return;
  if (!HaveDisplay()) {
    gBatch.verts.clear();
    return;
  }
  // Only what changed since the last draw is told to GL: each call makes
  // the driver check its whole state again before the next draw.
  const Vertex* v = gBatch.verts.data();
  if (v != gArrays) {
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &v->r);
    gArrays = v;
  }
  const bool textured = gBatch.texture != 0;
  if (textured != gTextured) {
    if (textured) {
      glEnable(GL_TEXTURE_2D);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    gTextured = textured;
  }
  if (textured && gBatch.texture != gBound) {
    glBindTexture(GL_TEXTURE_2D, gBatch.texture);
    gBound = gBatch.texture;
  }
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(gBatch.verts.size()));
  gBatch.verts.clear();
  // The software rasterizer keeps every draw until it is flushed: a garden
  // of thousands of pictures redrawn into a canvas at once would hold tens
  // of megabytes. Handing them over in parts keeps that small (on screen
  // the frame's present does it, and waiting there would cost frame time).
  if (gInCanvas) ++gDrawsSinceFlush;
  if (gDrawsSinceFlush >= kDrawsPerFlush) {
    glFinish();
    gDrawsSinceFlush = 0;
  }
}

namespace {

void Queue(GLuint tex, Blend blend, const std::array<std::uint8_t, 4>& c, float x0, float y0,
           float x1, float y1, float u0, float v0, float u1, float v1) {
  if (!HaveDisplay()) return;
  if (tex != gBatch.texture || blend != gBatch.blend) {
    FlushBatch();
    gBatch.texture = tex;
    if (blend != gBatch.blend) {
      gBatch.blend = blend;
      ApplyBlend(gBatch.blend);
    }
  }
  gBatch.verts.push_back({x0, y0, u0, v0, c[0], c[1], c[2], c[3]});
  gBatch.verts.push_back({x1, y0, u1, v0, c[0], c[1], c[2], c[3]});
  gBatch.verts.push_back({x1, y1, u1, v1, c[0], c[1], c[2], c[3]});
  gBatch.verts.push_back({x0, y1, u0, v1, c[0], c[1], c[2], c[3]});
}

}  // namespace

void QueueQuad(GLuint tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, bool opaque) {
  const auto c = CurrentRgba();
  Blend blend = gState.blend;
  if (opaque && c[3] == 255) blend = Blend::Solid;
  Queue(tex, blend, c, x0, y0, x1, y1, u0, v0, u1, v1);
}

void QueueCopy(GLuint tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1) {
  Queue(tex, Blend::Solid, {255, 255, 255, 255}, x0, y0, x1, y1, u0, v0, u1, v1);
}

GLuint EnsureTexture(TextureSlot& slot, const Pixmap& pm, bool filtered, bool mipmapped) {
  if (!HaveDisplay() || pm.width <= 0 || pm.height <= 0) return 0;
  if (slot.id && slot.generation == Generation()) return slot.id;
  FlushBatch();
  // An id from an older generation died with its context: just forget it.
  slot.id = 0;
  glGenTextures(1, &slot.id);
  slot.generation = Generation();
  glBindTexture(GL_TEXTURE_2D, slot.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filtered ? GL_LINEAR : GL_NEAREST);
  GLint minFilter = filtered ? GL_LINEAR : GL_NEAREST;
  if (mipmapped) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    minFilter = filtered ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  slot.opaque = true;
  for (size_t i = 3; i < pm.rgba.size(); i += 4) {
    if (pm.rgba[i] != 255) {
      slot.opaque = false;
      break;
    }
  }
  // BGRA is the drivers' native order (llvmpipe samples it markedly faster).
  std::vector<std::uint8_t> bgra(pm.rgba);
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pm.width, pm.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               bgra.data());
  glBindTexture(GL_TEXTURE_2D, gBatch.texture);
  gBound = gBatch.texture;
  return slot.id;
}

void ReleaseTexture(TextureSlot& slot) {
  if (slot.id && HaveDisplay() && slot.generation == Generation()) {
    FlushBatch();
    if (gBatch.texture == slot.id) gBatch.texture = 0;
    glDeleteTextures(1, &slot.id);
    ForgetGlState();
  }
  slot.id = 0;
  slot.generation = -1;
  slot.opaque = false;
}

}  // namespace gfxi

void SetColor(int r, int g, int b) {
  gState.r = r;
  gState.g = g;
  gState.b = b;
}

void GetColor(int& r, int& g, int& b) {
  r = gState.r;
  g = gState.g;
  b = gState.b;
}

void SetAlpha(float alpha) { gState.alpha = alpha; }
float GetAlpha() { return gState.alpha; }
void SetBlend(Blend blend) { gState.blend = blend; }
Blend GetBlend() { return gState.blend; }

void SetScale(float sx, float sy) {
  gState.sx = sx;
  gState.sy = sy;
}

void GetScale(float& sx, float& sy) {
  sx = gState.sx;
  sy = gState.sy;
}

void SetViewport(int x, int y, int w, int h) {
  gfxi::FlushBatch();
  gState.vx = x;
  gState.vy = y;
  gState.vw = w;
  gState.vh = h;
  if (gfxi::HaveDisplay()) ApplyScissor();
}

void GetViewport(int& x, int& y, int& w, int& h) {
  x = gState.vx;
  y = gState.vy;
  w = gState.vw;
  h = gState.vh;
}

void SetClsColor(int r, int g, int b) {
  gState.clsR = r;
  gState.clsG = g;
  gState.clsB = b;
}

void GetClsColor(int& r, int& g, int& b) {
  r = gState.clsR;
  g = gState.clsG;
  b = gState.clsB;
}

// Clears what the viewport lets through, as every other drawing does.
void Cls() {
  if (!gfxi::HaveDisplay()) return;
  gfxi::FlushBatch();
  glClearColor(Byte(gState.clsR) / 255.0f, Byte(gState.clsG) / 255.0f, Byte(gState.clsB) / 255.0f,
               1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void DrawRect(float x, float y, float w, float h) {
  float x1 = x + w * gState.sx, y1 = y + h * gState.sy;
  gfxi::QueueQuad(0, std::min(x, x1), std::min(y, y1), std::max(x, x1), std::max(y, y1), 0, 0, 0, 0,
                  true);
}

namespace gfxi {
void CurrentScale(float& sx, float& sy) {
  sx = gState.sx;
  sy = gState.sy;
}
}  // namespace gfxi

}  // namespace plat
