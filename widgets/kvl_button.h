// Widget buttons: rectangular, hit strictly inside their rectangle, and
// reporting their id on every poll while the left button is held over them.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

class TKVLButton {
 public:
  virtual ~TKVLButton() = default;

  int visible = 1;
  int enabled = 1;
  int id = 0;
  float x = 0;
  float y = 0;
  float width = 0;  // one frame
  float height = 0;
  plat::ImageRef image;  // shared between buttons made from one picture
  std::string text;
  int isOver = 0;
  int selected = 0;  // set by TKVLMenu::RestrictOverItem

  virtual void Draw() {}
  virtual int Add(TKVLButton* /*object*/) { return 0; }
  virtual int State() { return 0; }
  virtual void OnOver() {}
  virtual void OnOut() {}
  virtual void OnClick() {}
};

class TImageButton : public TKVLButton {
 public:
  int hoverEffect = 0;  // 0 tint, 1 enlargement, 2 darkening

  void Draw() override;
  int State() override;
  void OnOver() override;
  virtual void DrawOnOver();
  virtual void DrawOnOut();
  virtual void DrawGlowed();
  virtual void DrawEnlarged();
  virtual void DrawDarkned();
};

class TAnimButton : public TKVLButton {
 public:
  int overFrame = 1;
  int outFrame = 0;
  int frameCount = 2;

  void Draw() override;
  int State() override;
  void OnOver() override;
  virtual void DrawOnOver();
  virtual void DrawOnOut();
};

class TTextAnimButton : public TAnimButton {
 public:
  std::string caption;
  plat::FontRef font;  // null: the default font
  float textOffsetX = 0;
  float textOffsetY = 0;

  void Draw() override;
  void OnOver() override;
  void OnClick() override;
};

// The source is a path under bundleDir or a picture already loaded (used
// itself, never copied). An empty path or a null picture: "Invalid object
// type". align 0: (x, y) is the top-left corner; 1: the centre; else (0, 0).
std::unique_ptr<TImageButton> CreateImageButton(const std::string& source, float x, float y, int id,
                                                int hoverEffect, int align);
std::unique_ptr<TImageButton> CreateImageButton(const plat::ImageRef& source, float x, float y,
                                                int id, int hoverEffect, int align);
std::unique_ptr<TAnimButton> CreateAnimButton(const std::string& source, float x, float y, int id,
                                              int align);
std::unique_ptr<TAnimButton> CreateAnimButton(const plat::ImageRef& source, float x, float y,
                                              int id, int align);
std::unique_ptr<TTextAnimButton> CreateTextAnimButton(const std::string& source, float x, float y,
                                                      int id, const std::string& caption,
                                                      const plat::FontRef& font, int align,
                                                      float textOffsetY, float textOffsetX);
std::unique_ptr<TTextAnimButton> CreateTextAnimButton(const plat::ImageRef& source, float x,
                                                      float y, int id, const std::string& caption,
                                                      const plat::FontRef& font, int align,
                                                      float textOffsetY, float textOffsetX);

// The shovel button of the editor.
extern TAnimButton* reseter;
