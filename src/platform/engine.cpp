#include "platform/engine.h"

#include <algorithm>
#include <utility>

#include "platform/animator.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/osc_transport.h"
#include "platform/widgets.h"

namespace platform {

Engine::Engine(SceneBuilder builder, std::unique_ptr<PrefStore> prefs,
               std::unique_ptr<RandomSource> random)
    : builder_(std::move(builder)),
      prefs_(prefs ? std::move(prefs) : std::make_unique<PrefStore>()),
      random_(random ? std::move(random) : std::make_unique<SharedRandom>()) {}

Engine::~Engine() { DropScene(); }

void Engine::LoadScene() {
  DropScene();
  BuildScene();
}

void Engine::DropScene() {
  // The sources go with their scene, and so does every sound they started.
  if (audio != nullptr && scene_ != nullptr) audio->StopAll();
  scene_.reset();
}

void Engine::SetAudioMuted(bool muted) {
  audioMuted_ = muted;
  if (audio != nullptr) audio->SetMuted(muted);
}

void Engine::SetLanguage(Language language) {
  // A change asked for while one is being made (by a component told of it) comes after it.
  if (changingLanguage_) {
    nextLanguage_ = language;
    return;
  }
  changingLanguage_ = true;
  for (std::optional<Language> next = language; next; next = std::exchange(nextLanguage_, {})) {
    if (language_ == *next) continue;
    language_ = *next;
    if (scene_ == nullptr) continue;
    for (Component* c : scene_->components()) {
      if (auto* text = dynamic_cast<Text*>(c)) Guard("language", [text] { text->Retranslate(); });
    }
    scene_->languageChanged.Invoke();
    scene_->Touch();
  }
  changingLanguage_ = false;
}

AudioClip Engine::Spoken(AudioClip clip) const {
  if (!clip.speech.empty()) clip.speech = Tr(clip.speech);
  clip.language = language_;
  return clip;
}

void Engine::BuildScene() {
  deadlineFaults_.clear();
  scene_ = std::make_unique<Scene>(*this);
  builder_(*scene_);
  for (auto& hook : onSceneLoaded) hook(*scene_);
  // Snapshot: components created by Awake or Start are not called for this load.
  const std::vector<Component*> all = scene_->components();
  for (Component* c : all) Guard("Awake", [c] { c->Awake(); });
  for (Component* c : all) Guard("Start", [c] { c->Start(); });
}

void Engine::Frame(double deltaSeconds) { FrameMicros(Clock::ToMicros(deltaSeconds)); }

void Engine::FrameMicros(std::int64_t deltaMicros) {
  clock_.BeginFrame(deltaMicros);
  Scene& scene = *scene_;

  // Fixed steps.
  fixedAccumulator_ += deltaMicros < 0 ? 0 : deltaMicros;
  // Every 0.02 s of game time gets its step, however long the frame: a spin turns by its rate
  // per second of game time. (The window keeps its frames short.)
  // Each walk goes by index up to the count it began with: components added meanwhile are not
  // called in it (the list may grow, and nothing is removed from it while the scene lasts).
  clock_.SetInFixedStep(true);
  while (fixedAccumulator_ >= Clock::kFixedStepMicros) {
    fixedAccumulator_ -= Clock::kFixedStepMicros;
    clock_.TakeFixedStep();
    const std::vector<Component*>& fixed = scene.fixedUpdaters();
    for (std::size_t i = 0, n = fixed.size(); i < n; ++i) {
      Component* c = fixed[i];
      if (c->enabled() && c->gameObject()->activeInHierarchy()) {
        Guard("FixedUpdate", [c] { c->FixedUpdate(); });
      }
    }
  }
  clock_.SetInFixedStep(false);

  if (inputPump) Guard("input", inputPump);
  for (auto& pump : messagePumps) Guard("messages", pump);

  const std::vector<Component*>& updaters = scene.updaters();
  for (std::size_t i = 0, n = updaters.size(); i < n; ++i) {
    Component* c = updaters[i];
    if (c->enabled() && c->gameObject()->activeInHierarchy()) {
      Guard("Update", [c] { c->Update(); });
    }
  }

  revisionAfterUpdates_ = scene.revision();
  scene.routines().Step();

  const std::vector<Animator*>& animators = scene.animators();
  for (std::size_t i = 0, n = animators.size(); i < n; ++i) {
    Animator* a = animators[i];
    Guard("animator", [a] { a->Tick(); });
  }

  if (audio != nullptr) Guard("audio", [this] { audio->Update(); });
  if (drawHook) Guard("draw", drawHook);

  if (reloadRequested_) {
    reloadRequested_ = false;
    DropScene();
    BuildScene();
  }
}

std::int64_t Engine::NextDeadlineMicros() const {
  if (scene_ == nullptr) return Clock::kNever;
  const std::int64_t now = clock_.timeMicros();
  if (reloadRequested_) return now;
  std::int64_t next = scene_->routines().NextDeadlineMicros();
  for (const Animator* a : scene_->animators()) {
    if (a->WillChange()) return now;
  }
  for (const OscReceiver* r : scene_->receivers()) {
    if (r->queued() > 0) return now;
  }
  auto due = [this, &next](const std::vector<Component*>& list) {
    for (const Component* c : list) {
      if (!c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
      try {
        next = std::min(next, c->NextDeadlineMicros());
      } catch (...) {
        // Its own Update meets the same fault and ends there; it is told here once.
        if (deadlineFaults_.insert(c).second) ReportFault("deadline", std::current_exception());
      }
    }
  };
  due(scene_->updaters());
  due(scene_->fixedUpdaters());
  return std::max(next, now);
}

void Engine::SetOnScreen(bool on) {
  if (on == onScreen_) return;
  onScreen_ = on;
  if (scene_ != nullptr) scene_->Touch();
}

void Engine::WakeUp::Set(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

void Engine::WakeUp::operator()() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wake_) wake_();
}

}  // namespace platform
