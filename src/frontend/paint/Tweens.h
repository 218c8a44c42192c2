#pragma once
// The animators' changes of state, played on the game clock. Each transition the scene
// declares carries a platform::Motion: a tween for what the new state shows that the old did
// not, one for what the old showed that the new does not, one for the animator's own object,
// and a length. Only the outermost of the objects that go together moves; leaving objects
// (already hidden in the scene) are still drawn while they go.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/animator.h"
#include "platform/object.h"

namespace platform {
class Scene;
}

namespace frontend {

// Where a tween puts an object: moved (canvas units), stretched about its centre, faded.
struct Effect {
  float dx = 0, dy = 0, sx = 1, sy = 1, alpha = 1;
};

// Where a tween has an object at progress u (0 to 1): arriving ends at rest, leaving starts
// there. `h` is the object's height (a tuck moves by it).
Effect TweenAt(platform::Tween tween, bool leaving, float u, float h);

class TweenPlayer {
 public:
  // Follows the scene's animators to time t. On the first draw of a scene its states show as
  // they are, without playing the change into them.
  void Play(const platform::Scene& scene, double t, bool firstDraw);
  // What the tweens do to an object now, or null.
  const Effect* EffectOn(const platform::GameObject* go) const;
  // Whether the object is leaving: hidden in the scene, still drawn while it goes.
  bool Leaving(const platform::GameObject* go) const { return leaving_.count(go) != 0; }
  // A tween is in progress: the next frame differs.
  bool playing() const { return playing_; }
  // Forgets the scene's animators (a new scene).
  void Reset();

 private:
  struct Change {
    std::uint64_t entry = 0;  // the animator's entry being played
    platform::Motion motion;
    double start = 0;
    std::vector<const platform::GameObject*> arriving, leaving;
  };
  void FindAnimators(const platform::Scene& scene);
  static Change ChangeOf(const platform::Animator& a, bool seenBefore);
  void Apply(const platform::Animator& a, const Change& change, double t);

  std::vector<const platform::Animator*> animators_;
  std::uint64_t generation_ = 0;     // the scene they were found in
  std::size_t animatorsAmong_ = 0;   // its object count then
  std::unordered_map<const platform::Animator*, Change> changes_;
  std::unordered_map<const platform::GameObject*, Effect> effects_;
  std::unordered_map<const platform::GameObject*, bool> leaving_;
  bool playing_ = false;
};

}  // namespace frontend
