#pragma once
// The program as the operating system sees it: in the foreground or in the background, and asked to end.
// The desktop window (minimised, hidden, without focus) and a phone port (app switched away) raise the
// same notice; the engine passes each change on once (engine.h, step 1).
namespace jp {

class Application {
public:
  // True while the program is in the background.
  static bool isPaused();
  // Backends: the program went to the background (true) or came back (false). Repeats are ignored.
  static void SetPaused(bool paused);
  // Engine: true once per change not yet passed on, with the state now in paused.
  static bool TakeChange(bool& paused);
  // Ends the program after this frame (the desktop closes its window; a phone leaves the app).
  static void Quit();
  // Forgets the state (a new run or test starts in the foreground).
  static void Reset();
};

}  // namespace jp
