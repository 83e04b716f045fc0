// Input tables fed by SDL events: held, hits, flushing, typed characters.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx.h"
#include "platform/input.h"
#include "support/screen.h"

namespace {

using namespace testsupport;

class InputTest : public ScreenTest {};

TEST_F(InputTest, MousePositionAndButtons) {
  PushMouseMove(300, 200);
  EXPECT_EQ(plat::MouseX(), 300);
  EXPECT_EQ(plat::MouseY(), 200);
  PushClick(1023, 767);
  EXPECT_EQ(plat::MouseX(), 1023);
  EXPECT_EQ(plat::MouseY(), 767);
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_FALSE(plat::MouseDown(plat::kMouseRight));
  // The read consumes the hits; held stays.
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 1);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  PushMouseButton(plat::kMouseLeft, false);
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  // Presses since the last read add up.
  for (int i = 0; i < 3; ++i) {
    PushMouseButton(plat::kMouseRight, true);
    PushMouseButton(plat::kMouseRight, false);
  }
  EXPECT_EQ(plat::MouseHit(plat::kMouseRight), 3);
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
  EXPECT_EQ(plat::MouseHit(0), 0);
  EXPECT_EQ(plat::MouseHit(9), 0);
}

TEST_F(InputTest, FlushedButtonReadsUpUntilPressedAgain) {
  PushClick(10, 10);
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  plat::FlushMouse();
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
  // Still physically held: motion does not bring it back.
  PushMouseMove(20, 20);
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  PushMouseButton(plat::kMouseLeft, false);
  PushMouseButton(plat::kMouseLeft, true);
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 1);
}

// A mouse button and a key tapped within one frame act alike: a touchpad
// tap sends press and release together between two frames, and so does a
// quick key press (down, its typed character, up).
struct Tappable {
  const char* name;
  int first, second;  // two buttons or two keys
  void (*push)(int, bool);
  void (*tap)(int);
  bool (*down)(int);
  int (*hit)(int);
  void (*flush)();
  int typed;  // the character a tap of `first` types
};
const Tappable kTappables[] = {
    {"mouse", plat::kMouseLeft, plat::kMouseRight, PushMouseButton,
     [](int b) {
       PushMouseButton(b, true);
       PushMouseButton(b, false);
     },
     plat::MouseDown, plat::MouseHit, plat::FlushMouse, 0},
    {"keyboard", 'A', plat::kKeyRight, PushKey, PushKeyTap, plat::KeyDown, plat::KeyHit,
     plat::FlushKeys, 'a'},
};

TEST_F(InputTest, TapWithinOneFrameReadsAsHeldForThatFrame) {
  for (const Tappable& t : kTappables) {
    SCOPED_TRACE(t.name);
    plat::ResetInput();
    PushMouseMove(40, 40);
    t.tap(t.first);
    EXPECT_TRUE(t.down(t.first));
    EXPECT_EQ(t.hit(t.first), 1);
    EXPECT_TRUE(t.down(t.first));  // the whole frame
    EXPECT_EQ(plat::GetChar(), t.typed);
    plat::Flip();
    EXPECT_FALSE(t.down(t.first));
    EXPECT_EQ(t.hit(t.first), 0);

    // A press whose hold was seen is up as soon as it is released.
    t.push(t.first, true);
    EXPECT_TRUE(t.down(t.first));
    t.push(t.first, false);
    EXPECT_FALSE(t.down(t.first));

    // Only the tapped one; a flush forgets the tap.
    t.tap(t.second);
    EXPECT_FALSE(t.down(t.first));
    t.flush();
    EXPECT_FALSE(t.down(t.second));
    EXPECT_EQ(t.hit(t.second), 0);
  }
}

// A tap on a screen that reads the button only over its buttons (or a key
// only in some state): a frame passes without a look at it, and the pointer
// then reaches a button.
TEST_F(InputTest, AnUnreadTapIsUpAfterAFrame) {
  for (const Tappable& t : kTappables) {
    SCOPED_TRACE(t.name);
    plat::ResetInput();
    PushMouseMove(40, 40);
    t.tap(t.first);
    plat::MouseX();  // the frame the tap comes in
    plat::Flip();
    plat::MouseX();  // and a whole one after it
    plat::Flip();
    EXPECT_FALSE(t.down(t.first));
    EXPECT_EQ(t.hit(t.first), 1);  // the press still counts as one
  }
}

TEST_F(InputTest, KeysByVirtualKeyCode) {
  const int keys[] = {8,   9,   13,  27,  32,  37,  38,  39,  40, 160,
                      161, 162, 163, 164, 165, 'A', 'Z', '0', '9'};
  for (int vk : keys) {
    SCOPED_TRACE(vk);
    PushKey(vk, true);
    EXPECT_TRUE(plat::KeyDown(vk));
    PushKey(vk, false);
    EXPECT_FALSE(plat::KeyDown(vk));
    EXPECT_EQ(plat::KeyHit(vk), 1);
    EXPECT_EQ(plat::KeyHit(vk), 0);
  }
  // Each key counts its own presses; one read leaves the others alone.
  PushKeyTap(plat::kKeyLeft);
  PushKeyTap(plat::kKeyLeft);
  PushKeyTap(plat::kKeyRight);
  EXPECT_EQ(plat::KeyHit(plat::kKeyLeft), 2);
  EXPECT_EQ(plat::KeyHit(plat::kKeyRight), 1);
}

// A press that arrives after the frame's first query waits for the next
// frame, so an early check in the frame can't miss what a later one flushed.
TEST_F(InputTest, OneFrameSeesOneState) {
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  EXPECT_FALSE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 0);
  plat::Flip();
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  EXPECT_EQ(plat::MouseHit(plat::kMouseLeft), 1);
}

TEST_F(InputTest, KeyRepeatsAreNoNewPresses) {
  PushKey(plat::kKeySpace, true);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.repeat = 1;
  e.key.keysym.sym = SDLK_SPACE;
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  EXPECT_EQ(plat::KeyHit(plat::kKeySpace), 1);
  EXPECT_TRUE(plat::KeyDown(plat::kKeySpace));
  // After a flush, a held key that repeats still reads as up.
  plat::FlushKeys();
  SDL_PushEvent(&e);
  EXPECT_FALSE(plat::KeyDown(plat::kKeySpace));
  EXPECT_EQ(plat::KeyHit(plat::kKeySpace), 0);
  PushKey(plat::kKeySpace, false);
  PushKey(plat::kKeySpace, true);
  EXPECT_TRUE(plat::KeyDown(plat::kKeySpace));
}

TEST_F(InputTest, TypedCharactersQueueInOrder) {
  PushText("ab");
  PushKeyTap(plat::kKeyBackspace);
  PushText("\xE9 ");  // Latin-1 e acute, space
  PushKeyTap(plat::kKeyReturn);
  PushKeyTap(plat::kKeyEscape);
  PushKeyTap(plat::kKeyLeft);    // types nothing
  PushKeyTap(plat::kKeyLShift);  // types nothing
  const int expected[] = {'a', 'b', 8, 0xE9, ' ', 13, 27};
  for (int c : expected) EXPECT_EQ(plat::GetChar(), c);
  EXPECT_EQ(plat::GetChar(), 0);
  // Reading a key hit leaves its character queued.
  plat::FlushKeys();
  PushKeyTap(plat::kKeyReturn);
  EXPECT_EQ(plat::KeyHit(plat::kKeyReturn), 1);
  EXPECT_EQ(plat::GetChar(), 13);
}

TEST_F(InputTest, TextEventsKeepOnlyLatin1) {
  auto push = [](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    SDL_PushEvent(&e);
  };
  push(
      "x\xE2\x82\xAC"  // euro sign: no Latin-1 code
      "\xC3\xBF");     // y diaeresis, 255
  push("\r");          // Return comes from its key event, never twice
  push("\xC3");        // broken UTF-8
  EXPECT_EQ(plat::GetChar(), 'x');
  EXPECT_EQ(plat::GetChar(), 255);
  EXPECT_EQ(plat::GetChar(), 0);
}

TEST_F(InputTest, TypedQueueHoldsAtMost256) {
  for (int i = 0; i < 300; ++i) PushText(std::string(1, static_cast<char>('a' + i % 26)));
  int n = 0;
  while (plat::GetChar()) ++n;
  EXPECT_EQ(n, 256);
}

TEST_F(InputTest, FlushKeysClearsHeldHitsAndTyped) {
  PushKey('A', true);
  PushText("a");
  plat::FlushKeys();
  EXPECT_FALSE(plat::KeyDown('A'));
  EXPECT_EQ(plat::KeyHit('A'), 0);
  EXPECT_EQ(plat::GetChar(), 0);
  // The mouse is untouched by a key flush, and the other way round.
  PushClick(5, 5);
  PushKey('B', true);
  plat::FlushKeys();
  EXPECT_TRUE(plat::MouseDown(plat::kMouseLeft));
  PushKey('C', true);
  plat::FlushMouse();
  EXPECT_TRUE(plat::KeyDown('C'));
}

TEST_F(InputTest, FlushCharsKeepsKeysAndTheirHits) {
  PushKey('A', true);
  PushText("a");
  PushKeyTap(plat::kKeyReturn);  // Return queues 13 itself
  plat::FlushChars();
  EXPECT_EQ(plat::GetChar(), 0);
  EXPECT_TRUE(plat::KeyDown('A'));
  EXPECT_EQ(plat::KeyHit('A'), 1);
  EXPECT_EQ(plat::KeyHit(plat::kKeyReturn), 1);
  // Typing after the flush queues again.
  PushText("b");
  EXPECT_EQ(plat::GetChar(), 'b');
}

TEST_F(InputTest, CloseRequestPendingUntilRead) {
  EXPECT_FALSE(plat::AppTerminate());
  PushQuit();
  plat::FlushKeys();
  plat::FlushMouse();
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_FALSE(plat::AppTerminate());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  plat::Flip();
  EXPECT_TRUE(plat::AppTerminate());
}

}  // namespace
