#pragma once
#include <functional>

#include <glm/glm.hpp>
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

// Maps a window point (SDL's, origin top-left) to screen pixels (origin bottom-left); the window owner
// sets it so that letterbox bars and high-DPI scaling are taken out of pointer positions.
void SetWindowToScreen(std::function<glm::vec2(glm::vec2)> map);

}  // namespace jp
