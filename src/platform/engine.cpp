#include "platform/engine.h"

#include "platform/animator.h"
#include "platform/fault.h"
#include "platform/log.h"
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

void Engine::BuildScene() {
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
  clock_.SetInFixedStep(true);
  while (fixedAccumulator_ >= Clock::kFixedStepMicros) {
    fixedAccumulator_ -= Clock::kFixedStepMicros;
    const std::vector<Component*> all = scene.components();
    for (Component* c : all) {
      if (c->enabled() && c->gameObject()->activeInHierarchy()) {
        Guard("FixedUpdate", [c] { c->FixedUpdate(); });
      }
    }
  }
  clock_.SetInFixedStep(false);

  if (inputPump) Guard("input", inputPump);
  for (auto& pump : messagePumps) Guard("messages", pump);

  {
    const std::vector<Component*> all = scene.components();
    for (Component* c : all) {
      if (c->enabled() && c->gameObject()->activeInHierarchy()) {
        Guard("Update", [c] { c->Update(); });
      }
    }
  }

  scene.routines().Step();

  for (Component* c : scene.components()) {
    if (auto* a = dynamic_cast<Animator*>(c)) Guard("animator", [a] { a->Tick(); });
  }

  if (audio != nullptr) Guard("audio", [this] { audio->Update(); });
  if (drawHook) Guard("draw", drawHook);

  if (reloadRequested_) {
    reloadRequested_ = false;
    DropScene();
    BuildScene();
  }
}

}  // namespace platform
