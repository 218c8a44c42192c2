#pragma once
// One load of the scene: its objects in creation order (which is also drawing order: a later
// object draws over an earlier one), the routines started on its components, and a revision
// counter that every visible change bumps, so a front end knows when to draw again. Each scene
// made in the process has a generation number of its own, higher than any before it: what a
// front end keeps about a scene's objects is keyed on it, never on the scene's address (a new
// scene may be built where the old one was).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/event.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

class Animator;
class Engine;
class OscReceiver;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Creates an object. Names must be unique in the scene: a duplicate is a fault of the
  // scene's construction and raises Fault.
  GameObject* Create(std::string name, GameObject* parent, Rect rect = {});
  // The canvas every top-level object hangs from: 1080x1920, unless a screen that has a
  // landscape layout turns it for a landscape window (SetCanvasSize).
  GameObject* root() const { return root_; }
  float canvasWidth() const;
  float canvasHeight() const;
  // Turns the canvas: the root's size; a change is a change of the scene's look.
  void SetCanvasSize(float width, float height);

  GameObject* Find(std::string_view name) const;
  template <class T>
  T* FindComponent(std::string_view name) const {
    GameObject* go = Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Every object, in creation order (the root first).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Every component, in creation order.
  const std::vector<Component*>& components() const { return components_; }
  // The components with an Update (a FixedUpdate) of their own, the animators and the OSC
  // receivers, each in creation order: the lists the engine's frame walks. Components are never
  // removed while their scene lasts, so a walk by index up to the size it began with is safe
  // while a component it calls adds others.
  const std::vector<Component*>& updaters() const { return updaters_; }
  const std::vector<Component*>& fixedUpdaters() const { return fixedUpdaters_; }
  const std::vector<Animator*>& animators() const { return animators_; }
  const std::vector<OscReceiver*>& receivers() const { return receivers_; }

  Engine& engine() const { return engine_; }
  RoutineScheduler& routines() { return routines_; }

  // The topmost shown object at a canvas point that takes pointer input (a widget that reacts
  // to a press, or a picture that blocks the ones below), or null.
  GameObject* HitTest(float x, float y) const;

  // Whether a player could see the object now: it is shown, the screen is on (Engine::onScreen),
  // and no opaque panel drawn after it covers it whole. An opaque panel is an enabled plain
  // Image (no sprite) of full alpha with square corners on an unturned object; what lies under
  // it is not drawn. What moves by itself (a spinning decoration) holds still while unseen.
  // Reckoned once for each revision: every change that could show or hide it bumps that.
  bool Seen(const GameObject& go) const;

  // Raised when the language changes, after every message text was looked up again: for the
  // texts a component puts together itself (numbers, names inside a sentence).
  Event<> languageChanged;

  std::uint64_t generation() const { return generation_; }
  std::uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

  static constexpr float kCanvasWidth = 1080;
  static constexpr float kCanvasHeight = 1920;

 private:
  friend class GameObject;
  void Registered(Component* c, bool updates, bool fixedUpdates);
  bool SeenNow(const GameObject& go) const;

  Engine& engine_;
  const std::uint64_t generation_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> updaters_;
  std::vector<Component*> fixedUpdaters_;
  std::vector<Animator*> animators_;
  std::vector<OscReceiver*> receivers_;
  std::map<std::string, GameObject*, std::less<>> byName_;
  GameObject* root_ = nullptr;
  std::uint64_t revision_ = 0;
  struct SeenAt {
    std::uint64_t revision = 0;
    bool seen = false;
  };
  mutable std::unordered_map<const GameObject*, SeenAt> seen_;
};

}  // namespace platform
