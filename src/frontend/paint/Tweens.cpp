#include "frontend/paint/Tweens.h"

#include <algorithm>

#include "platform/scene.h"

namespace frontend {

namespace {

using platform::GameObject;
using platform::Tween;

float EaseOut(float u) { return 1 - (1 - u) * (1 - u) * (1 - u); }
float EaseIn(float u) { return u * u; }
// Overshoots a little and settles: for what pops or turns into place.
float EaseOutBack(float u) {
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  const float v = u - 1;
  return 1 + c3 * v * v * v + c1 * v * v;
}

bool Shows(const platform::Animator::State* s, const GameObject* go) {
  return s != nullptr && std::find(s->shows.begin(), s->shows.end(), go) != s->shows.end();
}

// Whether a parent of the object is among those shown: it moves with that parent.
bool Within(const std::vector<GameObject*>& shows, const GameObject* go) {
  for (const GameObject* up = go->parent(); up != nullptr; up = up->parent()) {
    if (std::find(shows.begin(), shows.end(), up) != shows.end()) return true;
  }
  return false;
}

}  // namespace

Effect TweenAt(Tween tween, bool leaving, float u, float h) {
  constexpr float kSlide = platform::Scene::kCanvasWidth * 0.45f;
  constexpr float kLift = platform::Scene::kCanvasHeight * 0.18f;
  Effect e;
  u = std::clamp(u, 0.f, 1.f);
  // `away` runs from 0 (at rest) to 1 (gone): arriving it falls, leaving it grows.
  const float away = leaving ? EaseIn(u) : 1 - EaseOut(u);
  e.alpha = 1 - away;
  switch (tween) {
    case Tween::kNone:
      e.alpha = 1;
      break;
    case Tween::kFade:
      break;
    case Tween::kSlideLeft:
      e.dx = (leaving ? -kSlide : kSlide) * away;
      break;
    case Tween::kSlideRight:
      e.dx = (leaving ? kSlide : -kSlide) * away;
      break;
    case Tween::kRise:
      e.dy = (leaving ? -kLift : kLift) * away;
      break;
    case Tween::kDrop:
      e.dy = (leaving ? kLift : -kLift) * away;
      break;
    case Tween::kPop: {
      const float grow = leaving ? 1 - 0.35f * EaseIn(u) : 0.65f + 0.35f * EaseOutBack(u);
      e.sx = e.sy = grow;
      e.alpha = leaving ? 1 - EaseIn(u) : std::min(1.f, u * 3);
      break;
    }
    case Tween::kFlip:
      // Turning about its upright axis: edge-on at the start, a little past flat, then flat.
      e.sx = leaving ? 1 - EaseIn(u) : std::max(0.f, EaseOutBack(u));
      e.sy = leaving ? 1 - 0.12f * EaseIn(u) : 0.88f + 0.12f * EaseOut(u);
      e.alpha = leaving ? 1 - EaseIn(u) * EaseIn(u) : std::min(1.f, 0.35f + u * 2.6f);
      break;
    case Tween::kTuck:
      e.sx = e.sy = 1 - 0.6f * away;
      e.dy = h * 0.7f * away;
      break;
  }
  return e;
}

void TweenPlayer::Reset() {
  animators_.clear();
  generation_ = 0;
  animatorsAmong_ = 0;
  changes_.clear();
  effects_.clear();
  leaving_.clear();
  playing_ = false;
}

const Effect* TweenPlayer::EffectOn(const GameObject* go) const {
  auto it = effects_.find(go);
  return it == effects_.end() ? nullptr : &it->second;
}

void TweenPlayer::FindAnimators(const platform::Scene& scene) {
  if (generation_ == scene.generation() && animatorsAmong_ == scene.objects().size()) return;
  if (generation_ != scene.generation()) changes_.clear();
  animators_.clear();
  for (const platform::Component* c : scene.components()) {
    if (auto* a = dynamic_cast<const platform::Animator*>(c)) animators_.push_back(a);
  }
  generation_ = scene.generation();
  animatorsAmong_ = scene.objects().size();
}

// A new state: what it shows that the old one did not arrives, the rest of the old one's
// leaves. Without `seenBefore` (the first draw) it is shown as it is.
TweenPlayer::Change TweenPlayer::ChangeOf(const platform::Animator& a, bool seenBefore) {
  Change change;
  change.entry = a.entries();
  change.start = a.enteredAt();
  if (seenBefore) change.motion = a.motion();
  const platform::Animator::State* now = a.Find(a.state());
  const platform::Animator::State* was = a.Find(a.previousState());
  if (now != nullptr) {
    for (const GameObject* go : now->shows) {
      if (!Shows(was, go) && !Within(now->shows, go)) change.arriving.push_back(go);
    }
  }
  if (was != nullptr) {
    for (const GameObject* go : was->shows) {
      if (!Shows(now, go) && !Within(was->shows, go)) change.leaving.push_back(go);
    }
  }
  return change;
}

void TweenPlayer::Apply(const platform::Animator& a, const Change& change, double t) {
  const platform::Motion& m = change.motion;
  const double u = m.seconds > 0 ? (t - change.start) / m.seconds : 1;
  const bool running = u < 1;
  const auto progress = static_cast<float>(std::clamp(u, 0.0, 1.0));
  if (running && (m.enter != Tween::kNone || m.leave != Tween::kNone || m.self != Tween::kNone)) {
    playing_ = true;
  }
  if (running && m.enter != Tween::kNone) {
    for (const GameObject* go : change.arriving) effects_[go] = TweenAt(m.enter, false, progress, go->rect.h);
  }
  if (running && m.leave != Tween::kNone) {
    for (const GameObject* go : change.leaving) {
      if (go->activeSelf()) continue;  // back on screen already
      effects_[go] = TweenAt(m.leave, true, progress, go->rect.h);
      leaving_.emplace(go, true);
    }
  }
  // The animator's own object; one that went away stays away while the state lasts.
  if (m.self != Tween::kNone && (running || m.selfLeaves)) {
    const GameObject* self = a.gameObject();
    effects_[self] = TweenAt(m.self, m.selfLeaves, progress, self->rect.h);
  }
}

void TweenPlayer::Play(const platform::Scene& scene, double t, bool firstDraw) {
  FindAnimators(scene);
  effects_.clear();
  leaving_.clear();
  playing_ = false;
  for (const platform::Animator* a : animators_) {
    Change& change = changes_[a];
    if (change.entry != a->entries()) change = ChangeOf(*a, change.entry != 0 && !firstDraw);
    Apply(*a, change, t);
  }
}

}  // namespace frontend
