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
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace platform {

class Engine;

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

  Engine& engine() const { return engine_; }
  RoutineScheduler& routines() { return routines_; }

  // The topmost shown object at a canvas point that takes pointer input (a widget that reacts
  // to a press, or a picture that blocks the ones below), or null.
  GameObject* HitTest(float x, float y) const;

  std::uint64_t generation() const { return generation_; }
  std::uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

  static constexpr float kCanvasWidth = 1080;
  static constexpr float kCanvasHeight = 1920;

 private:
  friend class GameObject;
  void Registered(Component* c) { components_.push_back(c); }

  Engine& engine_;
  const std::uint64_t generation_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::map<std::string, GameObject*, std::less<>> byName_;
  GameObject* root_ = nullptr;
  std::uint64_t revision_ = 0;
};

}  // namespace platform
