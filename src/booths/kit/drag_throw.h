#pragma once
// The drag-throw gesture shared by the dart, the skee ball and the camel-race ball. A press on the object
// grabs it; while the finger stays down every pointer event is a sample at its own arrival time, and the
// pointer is sampled once more at each frame; when the finger lifts the throw vector is the pointer's
// travel over the last 0.2 s of the drag, in inches on the screen, and the object's own class turns it
// into one push. Each frame the release test runs before the drag step. Times are the engine's scaled
// clock in double precision: in single precision the window's edge sample came and went with the age of
// the session.
#include <cstddef>
#include <deque>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/reflect.h"

// One pointer sample of a drag.
struct pArrastre {
  glm::vec3 posR{0.0f};  // screen pixels, origin bottom-left; z is always 0
  double tMomento = 0;   // scaled seconds since start at which the pointer was there
};

// The samples of one drag, oldest first, and the throw vector read from them.
class DragSamples {
public:
  static constexpr std::size_t kMaxSamples = 50;
  static constexpr double kWindow = 0.2;  // seconds of drag the throw vector measures
  // Event samples closer than this to the one before the last replace the last, so that the 50 samples
  // of a fast pointer (a mouse reports up to 1000 motions a second) still span the window.
  static constexpr double kMinSpacing = kWindow / double(kMaxSamples);

  // Appends a sample (pixels, scaled seconds, never older than the last); beyond 50 the oldest is dropped.
  void Add(glm::vec2 pixels, double time);
  // Appends a pointer event's sample, or replaces the last one while they come faster than kMinSpacing.
  void AddThinned(glm::vec2 pixels, double time);
  // The pointer's travel over the last 0.2 s, in inches on a screen of dpi dots per inch (> 0); (-1, -1)
  // with fewer than two samples.
  glm::vec2 ThrowVector(float dpi) const;
  void Clear() { samples_.clear(); }
  const std::deque<pArrastre>& samples() const { return samples_; }

private:
  std::deque<pArrastre> samples_;
};

// The upward reach of a throw vector, inches.
inline constexpr float kMaxThrowUp = 2.0f;
// A throw vector whose upward part is capped at 2 inches, shortened along its own direction so that it
// keeps its aim; a vector reaching less far up (sideways, downward) is not limited.
glm::vec2 CapThrow(glm::vec2 v);

// Base of the throwable components. The object needs a Rigidbody and a collider that takes presses.
class DragThrowable : public jp::Component {
public:
  bool cogible = true;  // the object may be grabbed now
  // The drag box of an object that follows the finger: limits of its local x and y while held.
  float minX = -1, maxX = 1, minY = -1, maxY = 1;

  // Grabs the object when cogible: gravity off, first sample.
  void OnMouseDown() override;
  // The release test, then the drag step, while a drag is under way.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // A drag is under way.
  bool dragging() const { return moving_; }
  // Samples of the current drag; emptied after every throw.
  const DragSamples& lPuntosArrastre() const { return samples_; }
  glm::vec3 posMouse() const { return posMouse_; }

protected:
  // How the object answers the finger, set by each kind in its constructor.
  struct Handling {
    float follow = 0;           // world units moved per inch of pointer travel; 0: the object stays put
    bool throwPastTop = false;  // crossing above maxY while held throws at once
  };
  explicit DragThrowable(Handling h) : handling_(h) {}

  // Appends a sample of the pointer now, at the scaled time of this frame.
  void AddPuntoArrastre();
  // Appends a sample of one of this frame's pointer events, at its own arrival time.
  void AddSample(const jp::PointerSample& s);
  // The throw vector of the samples so far (inches); see DragSamples::ThrowVector.
  glm::vec2 ObtVectorTiro() const;
  // Ends the drag: the release sample (the pointer now when none is given), the capped throw vector, an
  // empty sample list. Returns the vector.
  glm::vec2 EndDrag(const jp::PointerSample* release = nullptr);
  // The finger lifted (or, where allowed, the object crossed the top of its box): throw with v.
  virtual void Thrown(glm::vec2 v) = 0;

private:
  void DragStep();

  Handling handling_;
  DragSamples samples_;
  bool moving_ = false;
  // This frame's pointer events up to the grab were taken by the press: the drag reads on from there.
  long long grabFrame_ = -1;
  std::size_t grabTaken_ = 0;
  glm::vec3 posMouse_{0.0f};
};

// A throwable whose object stays in hand and is put back after each throw (the dart, the skee ball).
class RestingThrowable : public DragThrowable {
public:
  // Stores the rest pose the first time the component starts; later starts change nothing.
  void Start() override;
  // Puts the object back in its rest pose (world position and rotation); the rigid body is untouched.
  void Recolocar();

  glm::vec3 posIni{0.0f};
  glm::quat rotIni{1, 0, 0, 0};
  bool guardadoINicio = false;

protected:
  using DragThrowable::DragThrowable;
};
