// Mouse and keyboard, kept from SDL events only (our own tables, so events
// pushed by tests count exactly like real ones).
#pragma once

#include <string>

namespace plat {

// Windows virtual-key codes used by the game.
enum Key : int {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyLShift = 160,
  kKeyRShift = 161,
  kKeyLControl = 162,
  kKeyRControl = 163,
  kKeyLAlt = 164,  // left Option
  kKeyRAlt = 165,
  // letters 'A'..'Z' are 65..90, digits '0'..'9' are 48..57
};

enum MouseButton : int { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3 };

// Drains SDL's event queue into the tables. Flip() calls it; the queries
// below pump once per frame (at the first query after a Flip), so one frame
// sees one consistent state of the mouse and keys.
void PollEvents();
// Lets the next query pump again (tests call it after pushing an event;
// safe from any thread).
void RequestInputPump();

int MouseX();  // logical pixels of the 1024x768 surface
int MouseY();
// Held. A press released before any read of its button saw it (a tap
// within one frame) still reads as held for the rest of that frame.
bool MouseDown(int button);
int MouseHit(int button);  // presses since the last read; the read resets it
// Held, with a tap within one frame read as for the mouse buttons.
bool KeyDown(int key);
int KeyHit(int key);  // presses since the last read; the read resets it
// Next typed character (Latin-1 code, or 8/13/27 from Backspace, Return,
// Esc), 0 when none is waiting.
int GetChar();
// A button or key still physically held after a flush reads as up until
// released and pressed again.
void FlushMouse();  // buttons, hits and wheel
void FlushKeys();   // keys, hits and typed characters
// Typed characters only; keys and their hits stay. A text box calls it as
// it opens, so keys pressed on earlier screens (Space, Return) don't type.
void FlushChars();
// A close request from the window system; pending until read.
bool AppTerminate();
// For a wait inside a frame, after PollEvents: a press of key that KeyHit
// has yet to count, and a close request. Neither pumps nor takes anything,
// so the frame's own checks still see them.
bool KeyHitPending(int key);
bool AppTerminatePending();
void HideMouse();
void ShowMouse();

// Resets every table (tests).
void ResetInput();

}  // namespace plat
