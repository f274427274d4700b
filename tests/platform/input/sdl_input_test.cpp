/*
 * Feeds hand-built SDL events to HandleInputEvent and checks what Input then reports. A frame is
 * played by calling Input::BeginFrame, feeding the events that fall in it, and asking for buttons,
 * keys or the pointer position. Input and Screen are reached through static calls, so the fixture
 * resets them before a test body runs.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/input.h"
#include "platform/input/sdl_input.h"

namespace jp {
namespace {

class SdlInputTest : public ::testing::Test {
protected:
  SdlInputTest() {
    Input::Reset();
    ResetInputEvents();
    // The expected positions rest on this size: a finger's 0 to 1 position is scaled by it, and y
    // is turned over to count from the bottom.
    Screen::SetSize(540, 1170);
  }
  static SDL_Event Mouse(Uint32 type, Sint32 x, Sint32 y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static void Feed(const SDL_Event& e) { HandleInputEvent(&e); }
};

TEST_F(SdlInputTest, AMouseClickIsOnePressEvenWithItsFingerTwin) {
  Input::BeginFrame();
  // Pixel (100, 170) reads as its centre: x is 100 + 0.5, y is 1170 - 170.5 = 999.5.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 170));
  // Taken as a real finger, the twin would pull the pointer to the middle of the screen, (270,
  // 585).
  Feed(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID));  // the same click, as a finger
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_NEAR(Input::mousePosition().x, 100.5f, 1e-3);
  EXPECT_NEAR(Input::mousePosition().y, 1170 - 170.5f, 1e-3) << "origin bottom-left";
  Input::BeginFrame();
  Feed(Finger(SDL_FINGERUP, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID));
  EXPECT_TRUE(Input::GetMouseButton()) << "the finger twin does not release";
  Feed(Mouse(SDL_MOUSEBUTTONUP, 100, 170));
  EXPECT_TRUE(Input::GetMouseButtonUp());
}

// A key tapped between two frames (down and up in the same batch of events) still counts for the frame
// it happened in, and only for that one.
TEST_F(SdlInputTest, AKeyTapShorterThanAFrameReadsAsHeldForThatFrame) {
  // The repeat field stays 0, so only the key already being held tells a repeat from a new press.
  auto key = [](Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
  };
  Input::BeginFrame();
  Feed(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  Feed(key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  // A held key goes down once; its repeats are no new presses.
  Feed(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  Input::BeginFrame();
  Feed(key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  EXPECT_TRUE(Input::GetKey(Key::Left));
  EXPECT_FALSE(Input::GetKeyDown(Key::Left));
  // Escape tapped within a frame is one back press.
  Input::BeginFrame();
  Feed(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  Feed(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(Input::GetBackDown());
}

TEST_F(SdlInputTest, OneFingerIsThePointerAndASecondIsIgnored) {
  Input::BeginFrame();
  Feed(Finger(SDL_FINGERDOWN, 0.25f, 0.75f, 7));
  // Taken as a real click, this would move the pointer into the top left corner.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));  // SDL's mouse twin of the finger
  EXPECT_TRUE(Input::GetMouseButtonDown());
  // 0.25 of 540 is 135; 0.75 down from the top leaves 0.25 of 1170, which is 292.5.
  EXPECT_NEAR(Input::mousePosition().x, 135, 1e-3);
  EXPECT_NEAR(Input::mousePosition().y, 292.5f, 1e-3);
  Input::BeginFrame();
  // Finger 8 comes and goes while finger 7 holds: its down must not count as a press, nor its up
  // as the release.
  Feed(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8));
  Feed(Finger(SDL_FINGERUP, 0.9f, 0.9f, 8));
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  Feed(Finger(SDL_FINGERMOTION, 0.5f, 0.5f, 7));
  EXPECT_NEAR(Input::mousePosition().x, 270, 1e-3);
  Feed(Finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
  EXPECT_TRUE(Input::GetMouseButtonUp());
}

TEST_F(SdlInputTest, HeldKeys) {
  const std::pair<SDL_Scancode, Key> keys[] = {{SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_A, Key::A},
                                               {SDL_SCANCODE_S, Key::S}, {SDL_SCANCODE_D, Key::D},
                                               {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_LCTRL, Key::LeftControl}};
  for (auto [code, key] : keys) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    // Down and up are fed in one frame, so the held state is asked for between them.
    Feed(e);
    EXPECT_TRUE(Input::GetKey(key));
    e.type = SDL_KEYUP;
    Feed(e);
    Input::BeginFrame();  // let go: from the next frame on
    EXPECT_FALSE(Input::GetKey(key));
  }
}

}  // namespace
}  // namespace jp
