// The game screen, shown when a game starts.
#include "scene/Screens.h"
#include "shell/GameManager.h"

namespace scene {

using platform::GameObject;
using platform::Scene;

void BuildGameScreen(Builder& b, GameManager& gm) {
  GameObject* gameplayUI =
      b.Panel("gameplayUI", b.scene.root(), {0, 0, Scene::kCanvasWidth, Scene::kCanvasHeight},
              kNight)
          ->gameObject();
  gameplayUI->SetActive(false);
  gm.gameplayUI = gameplayUI;
}

}  // namespace scene
