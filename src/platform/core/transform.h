#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the world pose derived from it.
// Coordinates: metres, left-handed, +x right, +y up, +z forward (into the screen for a default camera).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace jp {

class GameObject;

class Transform {
public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  // The object this transform belongs to (lives exactly as long as it).
  GameObject* gameObject() const { return owner_; }
  // The parent's transform, or null for a root object.
  Transform* parent() const;
  // Re-parents; worldPositionStays keeps the world pose, otherwise the local values are kept. Null makes a root.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // Number of direct children and the i-th of them, in order.
  int childCount() const;
  Transform* GetChild(int i) const;
  // The direct or nested child at a slash-separated path of names ("A/B"), or null.
  Transform* Find(std::string_view path) const;
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;

  // Local values, relative to the parent.
  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; Changed(); }
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); Changed(); }
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; Changed(); }
  // Euler angles in degrees, each read back in [0, 360); applied z, then x, then y.
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World values.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  // World directions of the local axes.
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Moves by a world offset; rotates by Euler degrees about the local axes.
  void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
  void Rotate(const glm::vec3& eulerDegrees);
  // Turns so forward points at a world point.
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

  // Matrices: local to parent, local to world, world to local.
  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1)); }
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const { return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1)); }
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }

  // Bumped whenever this transform or an ancestor changes (backends use it to sync).
  unsigned version() const;
  // Counts the changes to every transform of the run: unchanged means nothing has moved since it was read.
  static unsigned long long changeCount() { return changes_; }

  // Quaternion from Euler degrees (z, then x, then y) and back, in [0, 360).
  static glm::quat EulerToQuat(const glm::vec3& degrees);
  static glm::vec3 QuatToEuler(const glm::quat& q);

private:
  void Changed() {
    ++version_;
    ++changes_;
  }
  static inline unsigned long long changes_ = 0;
  GameObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  unsigned version_ = 0;
};

}  // namespace jp
