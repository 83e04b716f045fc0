// Mouse and keyboard tables, filled from SDL events only.
#include "platform/input.h"

#include <atomic>
#include <deque>
#include <utility>

#include "platform/gfx_internal.h"

namespace plat {

namespace {

constexpr size_t kMaxTyped = 256;

// One mouse button or key: held, and the presses not yet counted.
struct Switch {
  bool down = false;
  int hits = 0;
  // A press no read has seen yet, and whether it was already released: a
  // tap inside one frame (a touchpad tap-to-click, a quick key) must still
  // read as held once, for the screens that act while it is held.
  bool unread = false;
  bool releasePending = false;
  // Frames begun since a released press went unread: a tap no one looks at
  // is up after one frame, so it can't fire a button the pointer reaches
  // later.
  int unreadFrames = 0;

  void Press() {
    down = true;
    ++hits;
    unread = true;
    releasePending = false;
    unreadFrames = 0;
  }
  void Release() {
    if (unread) {
      releasePending = true;
    } else {
      down = false;
    }
  }
  // A new frame: a tap the last frame read as held, or that a whole frame
  // passed by, is up now.
  void NextFrame() {
    if (!releasePending) return;
    if (unread && unreadFrames++ < 1) return;
    down = false;
    releasePending = false;
    unread = false;
  }
  bool Down() {
    unread = false;
    return down;
  }
  int Hits() {
    unread = false;
    return std::exchange(hits, 0);
  }
};

struct InputTables {
  int mouseX = 0, mouseY = 0;
  Switch buttons[4];
  Switch keys[256];
  std::deque<int> typed;
  bool closeRequested = false;
};

InputTables gIn;

// SDL key to Windows virtual-key code; 0 for keys the game never asks about.
int VirtualKey(const SDL_Keysym& ks) {
  SDL_Keycode k = ks.sym;
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  switch (k) {
    case SDLK_BACKSPACE:
      return kKeyBackspace;
    case SDLK_TAB:
      return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kKeyReturn;
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_SPACE:
      return kKeySpace;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_LSHIFT:
      return kKeyLShift;
    case SDLK_RSHIFT:
      return kKeyRShift;
    case SDLK_LCTRL:
      return kKeyLControl;
    case SDLK_RCTRL:
      return kKeyRControl;
    case SDLK_LALT:
      return kKeyLAlt;
    case SDLK_RALT:
      return kKeyRAlt;
    case SDLK_DELETE:
      return 46;
    default:
      break;
  }
  // Layouts whose letter keys give other symbols still report the key's
  // place, so the shortcut letters keep working.
  SDL_Scancode sc = ks.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  return 0;
}

void QueueTyped(int c) {
  if (gIn.typed.size() < kMaxTyped) gIn.typed.push_back(c);
}

// Keys that type a character but send no text event.
int KeyCharacter(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_DELETE:
      return 127;
    default:
      return 0;
  }
}

// Text events carry UTF-8; the game's texts are Latin-1.
void QueueText(const char* utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    unsigned cp;
    int extra;
    if (*s < 0x80) {
      cp = *s;
      extra = 0;
    } else if ((*s & 0xE0) == 0xC0) {
      cp = *s & 0x1F;
      extra = 1;
    } else if ((*s & 0xF0) == 0xE0) {
      cp = *s & 0x0F;
      extra = 2;
    } else if ((*s & 0xF8) == 0xF0) {
      cp = *s & 0x07;
      extra = 3;
    } else {
      ++s;
      continue;
    }
    ++s;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      if ((*s & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*s & 0x3F);
      ++s;
    }
    // Control characters come from the key events instead, so Return or
    // Backspace are never queued twice.
    if (ok && cp >= 32 && cp <= 255 && cp != 127) QueueTyped(static_cast<int>(cp));
  }
}

int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddle;
    default:
      return 0;
  }
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      gIn.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) gIn.closeRequested = true;
      break;
    case SDL_MOUSEMOTION:
      gfxi::WindowToLogical(e.motion.x, e.motion.y, gIn.mouseX, gIn.mouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      gfxi::WindowToLogical(e.button.x, e.button.y, gIn.mouseX, gIn.mouseY);
      int b = ButtonIndex(e.button.button);
      if (!b) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        gIn.buttons[b].Press();
      } else {
        gIn.buttons[b].Release();
      }
      break;
    }
    case SDL_KEYDOWN: {
      if (int c = KeyCharacter(e.key.keysym.sym)) QueueTyped(c);  // repeats type again
      if (e.key.repeat) break;
      if (int vk = VirtualKey(e.key.keysym)) gIn.keys[vk].Press();
      break;
    }
    case SDL_KEYUP: {
      if (int vk = VirtualKey(e.key.keysym)) gIn.keys[vk].Release();
      break;
    }
    case SDL_TEXTINPUT:
      QueueText(e.text.text);
      break;
    default:
      break;
  }
}

// A frame reads one state: the first query after a Flip (or after a test
// pushed an event) pumps, the later ones in the same frame don't. Otherwise
// a press arriving mid-frame could be seen by a late check and flushed away
// before an earlier check of the next frame ever saw it.
std::atomic<bool> gPumpArmed{true};

void ApplyPendingReleases() {
  for (Switch& b : gIn.buttons) b.NextFrame();
  for (Switch& k : gIn.keys) k.NextFrame();
}

void PumpOnce() {
  if (gPumpArmed.exchange(false)) {
    ApplyPendingReleases();
    PollEvents();
  }
}

bool ValidButton(int b) { return b >= 1 && b <= 3; }
bool ValidKey(int k) { return k >= 0 && k < 256; }

}  // namespace

void PollEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void RequestInputPump() { gPumpArmed = true; }

int MouseX() {
  PumpOnce();
  return gIn.mouseX;
}

int MouseY() {
  PumpOnce();
  return gIn.mouseY;
}

bool MouseDown(int button) {
  PumpOnce();
  return ValidButton(button) && gIn.buttons[button].Down();
}

int MouseHit(int button) {
  PumpOnce();
  return ValidButton(button) ? gIn.buttons[button].Hits() : 0;
}

bool KeyDown(int key) {
  PumpOnce();
  return ValidKey(key) && gIn.keys[key].Down();
}

int KeyHit(int key) {
  PumpOnce();
  return ValidKey(key) ? gIn.keys[key].Hits() : 0;
}

int GetChar() {
  PumpOnce();
  if (gIn.typed.empty()) return 0;
  int c = gIn.typed.front();
  gIn.typed.pop_front();
  return c;
}

// A held button or key stays up in the tables until a new press: key
// repeats are ignored and only a fresh down event sets it again.
void FlushMouse() {
  PollEvents();
  for (Switch& b : gIn.buttons) b = Switch{};
}

void FlushKeys() {
  PollEvents();
  for (Switch& k : gIn.keys) k = Switch{};
  gIn.typed.clear();
}

void FlushChars() {
  PollEvents();
  gIn.typed.clear();
}

bool AppTerminate() {
  PumpOnce();
  bool r = gIn.closeRequested;
  gIn.closeRequested = false;
  return r;
}

bool KeyHitPending(int key) { return ValidKey(key) && gIn.keys[key].hits > 0; }

bool AppTerminatePending() { return gIn.closeRequested; }

void HideMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void ShowMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

void ResetInput() {
  // Drop whatever is still queued so nothing leaks into the next test.
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  gIn = InputTables{};
  gPumpArmed = true;
}

}  // namespace plat
