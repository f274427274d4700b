#pragma once
// The SDL backend of jp::Input, fed by whoever owns the window and pumps SDL's events. Mouse and touch are
// one pointer: with SDL_HINT_MOUSE_TOUCH_EVENTS on, the mouse also raises finger events and a finger also
// raises mouse events, and each press is counted once. Only the first finger down is followed.
// Call it for each event from within a module's PollInput (after Input::BeginFrame, which the engine runs
// at the start of the frame), or presses of this frame are cleared before the game sees them.

namespace jp {

// Takes one event (a const SDL_Event*, not kept); true when it was pointer or key input.
bool HandleInputEvent(const void* sdlEvent);

// Forgets the pointer and finger being followed (the window lost focus or was recreated).
void ResetInputEvents();

}  // namespace jp
