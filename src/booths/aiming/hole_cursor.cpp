/*
 * Turns arrow presses into moves of one index over a grid stored row by row, then applies it
 * through Place to both the marker and the key press target. Start has to place once so that a
 * press works before an arrow is used.
 */
#include "booths/aiming/hole_cursor.h"

#include <algorithm>

#include "frame/key_press.h"
#include "platform/core/input.h"

using namespace jp;

void HoleCursor::Reflect(Reflector& r) {
  r.Field("lHoles", lHoles);
  r.Field("lTargets", lTargets);
  r.Field("columns", columns);
  r.Field("goMarker", goMarker);
  r.Field("keyPress", keyPress);
  r.Field("offset", offset);
}

void HoleCursor::Start() {
  // Start in the middle of the grid.
  index_ = std::clamp(int(lHoles.size()) / 2, 0, std::max(0, int(lHoles.size()) - 1));
  SetActiveIfAlive(goMarker, false);
  Place();
}

void HoleCursor::Update() {
  const int n = int(lHoles.size()), cols = std::max(1, columns);
  if (n == 0) return;
  const Key keys[4] = {Key::Left, Key::Right, Key::Up, Key::Down};
  // Up adds a whole row because rows are counted from the front.
  const int steps[4] = {-1, 1, cols, -cols};
  for (int k = 0; k < 4; ++k) {
    const bool held = Input::GetKey(keys[k]);
    if (held && !was_[k]) {
      int next = index_ + steps[k];
      // Stops sideways moves from wrapping: with three columns, right from 2 would give 3, which
      // is in the next row. Division rounds -1 to row 0, so the range check is needed as well.
      const bool sameRow = next / cols == index_ / cols;
      if (next >= 0 && next < n && (k >= 2 || sameRow)) index_ = next;
      SetActiveIfAlive(goMarker, true);
      Place();
    }
    // Remembering the held state makes one press move one hole, however long the key stays down.
    was_[k] = held;
  }
}

void HoleCursor::Place() {
  if (index_ >= int(lHoles.size())) return;
  GameObject* hole = lHoles[size_t(index_)].get();
  if (goMarker && hole) goMarker->transform().SetPosition(hole->transform().position() + offset);
  if (keyPress && index_ < int(lTargets.size())) keyPress->target = lTargets[size_t(index_)];
}
