/*
 * Owns the game objects of one scene and works out which of them a player can see or press. Create
 * adds each object to the owning vector and to the name index, and Registered puts a component
 * into the raw-pointer lists it belongs to. Hit testing walks the vector from the back and
 * visibility from the front, so both rely on it staying in creation order. Changes made here bump
 * the revision, which makes earlier visibility answers stale.
 */
#include "platform/scene.h"

#include <atomic>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/osc_transport.h"
#include "platform/widgets.h"

namespace platform {

namespace {

std::uint64_t NextGeneration() {
  // Atomic, so scenes made on different threads still get distinct numbers; the first one gets 1.
  static std::atomic<std::uint64_t> made{0};
  return ++made;
}

}  // namespace

Scene::Scene(Engine& engine)
    : engine_(engine), generation_(NextGeneration()), routines_(engine.clock()) {
  // root_ is still null during this call, so Create leaves the canvas without a parent.
  root_ = Create("canvas", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight});
}

Scene::~Scene() {
  // Routines go first, while the objects still exist, because destroying a frame runs the
  // destructors of whatever it holds. The lists after it hold plain pointers into the objects, so
  // they are emptied before those are freed.
  routines_.Clear();
  components_.clear();
  updaters_.clear();
  fixedUpdaters_.clear();
  animators_.clear();
  receivers_.clear();
  byName_.clear();
  // Newest first, so children go before their parents.
  while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::Create(std::string name, GameObject* parent, Rect rect) {
  if (name.empty()) throw Fault("scene object without a name");
  if (byName_.count(name) != 0) throw Fault("two scene objects named " + name);
  if (parent == nullptr && root_ != nullptr) parent = root_;
  objects_.push_back(std::make_unique<GameObject>(*this, name, parent));
  GameObject* go = objects_.back().get();
  // Equals the object's position in objects_, which holds only while nothing is inserted or
  // removed ahead of it.
  go->index_ = objects_.size() - 1;
  go->rect = rect;
  byName_.emplace(std::move(name), go);
  Touch();
  return go;
}

void Scene::Registered(Component* c, bool updates, bool fixedUpdates) {
  components_.push_back(c);
  if (updates) updaters_.push_back(c);
  if (fixedUpdates) fixedUpdaters_.push_back(c);
  // Sorted once, when made, so no frame has to ask every component what it is.
  if (auto* a = dynamic_cast<Animator*>(c)) animators_.push_back(a);
  if (auto* r = dynamic_cast<OscReceiver*>(c)) receivers_.push_back(r);
}

// The constant answers until the constructor has set root_.
float Scene::canvasWidth() const { return root_ != nullptr ? root_->rect.w : kCanvasWidth; }
float Scene::canvasHeight() const { return root_ != nullptr ? root_->rect.h : kCanvasHeight; }

void Scene::SetCanvasSize(float width, float height) {
  if (root_ == nullptr || (root_->rect.w == width && root_->rect.h == height)) return;
  root_->rect.w = width;
  root_->rect.h = height;
  Touch();
}

GameObject* Scene::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

namespace {
bool TakesPointer(const GameObject& go) {
  for (const auto& c : go.components()) {
    // Only enabled counts here, not interactable: a greyed button still takes the hit and shields
    // what lies below it.
    if (!c->enabled()) continue;
    if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get()) ||
        dynamic_cast<const Slider*>(c.get()) || dynamic_cast<const InputField*>(c.get())) {
      return true;
    }
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
  }
  return false;
}
}  // namespace

namespace {
bool Covers(const GameObject& cover) {
  // Within compares upright rectangles, which say nothing reliable about a turned panel.
  if (cover.localEulerAngles.z != 0) return false;
  const Image* img = cover.GetComponent<Image>();
  return img != nullptr && img->enabled() && img->sprite().empty() && img->color.a == 255 &&
         img->cornerRadius <= 0;
}

bool Within(const Rect& inner, const Rect& outer) {
  // Shared edges count as inside: a span from 100 to 300 fits within one from 0 to 300.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool IsAncestor(const GameObject* maybe, const GameObject& of) {
  for (const GameObject* p = of.parent(); p != nullptr; p = p->parent()) {
    if (p == maybe) return true;
  }
  return false;
}
}  // namespace

bool Scene::Seen(const GameObject& go) const {
  // Tested ahead of the cache, so a stored answer never has to reflect the screen's state.
  if (!engine_.onScreen()) return false;
  auto [at, added] = seen_.try_emplace(&go);
  // A new entry starts with revision 0 and could match a scene still at 0, so added forces the
  // first reckoning.
  if (added || at->second.revision != revision_) at->second = SeenAt{revision_, SeenNow(go)};
  return at->second.seen;
}

bool Scene::SeenNow(const GameObject& go) const {
  if (!go.activeInHierarchy()) return false;
  const Rect area = go.WorldRect();
  bool after = false;  // drawing order is creation order: only later objects cover it
  for (const auto& owned : objects_) {
    const GameObject& other = *owned;
    if (!after) {
      after = &other == &go;
      continue;
    }
    // Descendants are part of the object's own look and do not hide it. Each cover is tested
    // alone: two panels hiding one half each leave the object seen.
    if (IsAncestor(&go, other) || !other.activeInHierarchy() || !Covers(other)) continue;
    if (Within(area, other.WorldRect())) return false;
  }
  return true;
}

GameObject* Scene::HitTest(float x, float y) const {
  // Drawing order is creation order, so the topmost object is the last one created.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    const GameObject& go = **it;
    if (&go == root_ || !go.activeInHierarchy()) continue;
    if (!go.WorldRect().Contains(x, y)) continue;
    if (TakesPointer(go)) return const_cast<GameObject*>(&go);
  }
  return nullptr;
}

}  // namespace platform
