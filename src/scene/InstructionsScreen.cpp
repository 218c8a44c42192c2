// The instructions: a sheet over everything, one page at a time.
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"

namespace scene {

using platform::GameObject;
using platform::Scene;

namespace {

const char* const kInstructionTitles[kInstructionPages] = {
    N_("La lotería"),
    N_("Pon tus frijoles"),
    N_("¡Lotería!"),
    N_("Solo o con amigos"),
};

const char* const kInstructionTexts[kInstructionPages] = {
    N_("El gritón saca las cartas de una baraja revuelta, una por una, y canta cada una: "
       "«¡El gallo!», «¡La dama!»… Tú tienes una tabla con 16 dibujos."),
    N_("Cuando canten una carta que está en tu tabla, tócala para ponerle un frijol. "
       "Si te equivocas, tócala otra vez y el frijol se quita."),
    N_("Con la tabla llena aparece el botón «¡Lotería!». Tócalo: si todas tus cartas ya "
       "salieron, ¡ganas! Si falta alguna, pierdes. Si la baraja se acaba sin lotería, también "
       "pierdes."),
    N_("Juega solo y elige qué tan rápido canta el gritón. O juega con amigos en la misma red: "
       "uno crea la sala, los demás se unen y cada quien recibe una tabla distinta."),
};

}  // namespace

InstructionsScreen BuildInstructions(Builder& b, GameManager& gm) {
  InstructionsScreen screen;
  screen.panel = b.Panel("instructionsPanel", b.scene.root(),
                         {0, 0, Scene::kCanvasWidth, Scene::kCanvasHeight}, kShade)
                     ->gameObject();
  GameObject* instructions = screen.panel;
  b.Panel("instructionsSheet", instructions, {70, 260, 940, 1400}, kCream, 60);
  for (int p = 0; p < kInstructionPages; ++p) {
    GameObject* page = b.Group("instructionsPage" + Index(p), instructions, {70, 260, 940, 1400});
    b.Label("instructionsPageTitle" + Index(p), page, {40, 60, 860, 120}, kInstructionTitles[p],
            76, kRosa, true);
    // The rooster, a board to put beans on, the star of a win, the sun of the open air.
    b.Picture("instructionsPagePicture" + Index(p), page, {320, 200, 300, 480},
              p == 1 ? BoardKey(0) : CardKey(p == 0 ? 0 : p == 2 ? 34 : 45));
    b.Label("instructionsPageText" + Index(p), page, {60, 700, 820, 420}, kInstructionTexts[p],
            48);
    b.Label("instructionsPageNumber" + Index(p), page, {0, 1130, 940, 60},
            std::to_string(p + 1) + " / " + std::to_string(kInstructionPages), 40);
    screen.pages.push_back(page);
  }
  platform::Button* nextInstructions = b.MakeButton(
      "nextInstructionsButton", instructions, {560, 1480, 400, 130}, N_("Siguiente"), kRosa, 56);
  platform::Button* closeInstructions = b.MakeButton(
      "closeInstructionsButton", instructions, {120, 1480, 400, 130}, N_("Cerrar"), kNight, 56);
  screen.nextButton = nextInstructions->gameObject();

  GameManager* shell = &gm;
  nextInstructions->onClick.AddListener([shell] { shell->NextInstructions(); });
  closeInstructions->onClick.AddListener([shell] { shell->HideInstructions(); });
  return screen;
}

}  // namespace scene
