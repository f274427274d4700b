#pragma once
// What a person sees of the game: which objects are drawn in view and where (screen pixels, origin
// bottom-left), what labels say, what an object wears (its pictures), and, from its own observations over
// the last frames, how a thing it watches moves. Nothing else of the game is read: no component's fields.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace player {

struct Sighting {
  jp::GameObject* object;  // identity for this frame only (to tell things apart and follow them)
  glm::vec2 at;            // pixels
};

class ScreenView {
public:
  explicit ScreenView(jp::Engine& engine) : engine_(engine) {}
  // Where the object at path (or the object) is drawn in view now; none when it is not.
  std::optional<glm::vec2> Where(std::string_view path) const;
  std::optional<glm::vec2> Where(jp::GameObject* object) const;
  // The same, only when the object itself draws (a burst balloon's knot does not make it whole).
  std::optional<glm::vec2> WhereBody(jp::GameObject* object) const;
  // The middle of what the object and its children draw, where a thumb comes down on it.
  std::optional<glm::vec2> Centre(jp::GameObject* object) const;
  // Drawn children of the object at path (the scene's top objects for an empty path), all of them or
  // those named name, in scene order.
  std::vector<Sighting> DrawnUnder(std::string_view path, std::string_view name = {}) const;
  // What the label at path shows; empty when it is not drawn.
  std::string Text(std::string_view path) const;
  // The label's number, when it shows one.
  std::optional<int> Number(std::string_view path) const;
  // Whether something the object draws wears a picture whose file name holds word ("gold", "cat").
  bool Wears(jp::GameObject* object, std::string_view word) const;
  glm::vec2 Size() const;
  float Dpi() const;

private:
  jp::Engine& engine_;
};

// Motion of one watched thing from its recent sightings: where it was seen when, and its speed.
class Track {
public:
  void See(double t, glm::vec2 p);
  void Clear() { seen_.clear(); }
  bool Empty() const { return seen_.empty(); }
  glm::vec2 Last() const { return seen_.back().second; }
  double LastTime() const { return seen_.back().first; }
  // Pixels a second over about the last 0.15 s (zero with fewer than two sightings).
  glm::vec2 Velocity() const;
  // The sightings kept (about the last second), oldest first.
  const std::deque<std::pair<double, glm::vec2>>& Seen() const { return seen_; }

private:
  std::deque<std::pair<double, glm::vec2>> seen_;
};

}  // namespace player
