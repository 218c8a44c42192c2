/*
 * Ties components and game objects to their scene: a component reaches scene, engine and clock
 * through its object, and a real change of an enabled or active flag is passed on with Touch.
 */
#include "platform/object.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace platform {

// AddComponent sets gameObject_ after the constructor has run, so none of these three may be
// called from a component's constructor.
Scene& Component::scene() const { return gameObject_->scene(); }
Engine& Component::engine() const { return gameObject_->scene().engine(); }
const Clock& Component::time() const { return engine().clock(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  scene().Touch();
}

void Component::StartCoroutine(Routine routine, std::string label) {
  scene().routines().Start(this, std::move(routine), std::move(label));
}

void Component::StopAllCoroutines() { scene().routines().StopAll(this); }

GameObject::GameObject(Scene& scene, std::string name, GameObject* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

GameObject::~GameObject() {
  // Components first, newest first, while the object is still whole.
  while (!components_.empty()) components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g != nullptr; g = g->parent_) {
    if (!g->active_) return false;
  }
  return true;
}

void GameObject::SetActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  scene_->Touch();
}

Rect GameObject::WorldRect() const {
  // Only the offsets add up; size and rotation play no part. An x of 10 in a parent at 100 inside
  // one at 5 gives 115.
  Rect r = rect;
  for (const GameObject* p = parent_; p != nullptr; p = p->parent_) {
    r.x += p->rect.x;
    r.y += p->rect.y;
  }
  return r;
}

void GameObject::Registered(Component* c, Calls calls) {
  scene_->Registered(c, calls.update, calls.fixedUpdate);
}

// Defined here because the header only forward-declares Clock.
std::int64_t Component::NextDeadlineMicros() const { return Clock::kNever; }

}  // namespace platform
