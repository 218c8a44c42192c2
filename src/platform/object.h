#pragma once
// Scene objects and components. An object has a name (unique in its scene), a parent, an active
// flag and a rectangle on the 1080x1920 reference canvas, relative to its parent. It is shown
// when it and all its parents are active ("active in hierarchy").
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/routine.h"

namespace platform {

class Scene;
class Engine;
class Widget;
class Clock;
class GameObject;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  float CenterX() const { return x + w / 2; }
  float CenterY() const { return y + h / 2; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Called once for every component after the whole scene is built, in creation order.
  virtual void Awake() {}
  // Called once for every component after every Awake, before the first frame.
  virtual void Start() {}
  // Called every frame while the component is enabled and its object is shown.
  virtual void Update() {}
  // Called every fixed step (0.02 s of game time) under the same condition.
  virtual void FixedUpdate() {}
  // The game time (microseconds) at which this component's Update or FixedUpdate next has
  // something to do of its own accord, not set off by input, a message or a routine: a loop
  // that sleeps between frames wakes for it. Clock::kNever (the default) when it waits for
  // nothing; a time already past asks for the next frame.
  virtual std::int64_t NextDeadlineMicros() const;

  GameObject* gameObject() const { return gameObject_; }
  Scene& scene() const;
  Engine& engine() const;
  const Clock& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);

  // The component as a widget (something drawn, or used by the player), or null: asked of
  // every component of every object drawn, at a virtual call's cost, not a dynamic_cast's.
  virtual const Widget* AsWidget() const { return nullptr; }

  // Timed routines owned by this component.
  void StartCoroutine(Routine routine, std::string label = "routine");
  void StopAllCoroutines();

 protected:
  Component() = default;

 private:
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
};

class GameObject {
 public:
  GameObject(Scene& scene, std::string name, GameObject* parent);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  // Its place in the scene's creation order (0 for the first object made), which is also
  // drawing order; an object keeps it while the scene lasts.
  std::size_t index() const { return index_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Layout on the reference canvas, relative to the parent's top-left corner.
  Rect rect;
  // Local rotation in degrees (Euler angles about X, Y, Z). Drawing honours Z.
  Vec3 localEulerAngles;
  Rect WorldRect() const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(owned));
    // The engine calls Update and FixedUpdate only on the kinds that have their own.
    Registered(raw, Calls{!std::is_same_v<decltype(&T::Update), void (Component::*)()>,
                          !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>});
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  struct Calls {
    bool update = false;
    bool fixedUpdate = false;
  };
  void Registered(Component* c, Calls calls);
  friend class Scene;  // sets the index

  Scene* scene_;
  std::size_t index_ = 0;
  std::string name_;
  GameObject* parent_;
  std::vector<GameObject*> children_;
  bool active_ = true;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
