// The instructions: a sheet over everything, one page at a time.
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"

namespace scene {

using platform::GameObject;
using platform::Scene;

namespace {

// Titles, texts and the picture list in BuildInstructions are matched by page index, so a new page
// needs an entry at the same place in all three. An entry left out at the end would be a null
// pointer.
const char* const kInstructionTitles[kInstructionPages] = {
    N_("La lotería"),
    N_("Pon tus frijoles"),
    N_("¡Lotería!"),
    N_("Solo o con amigos"),
    N_("Cantar para la mesa"),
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
    N_("¿Juegan con tablas de papel? «Cantar para la mesa» hace de gritón: muestra y canta "
       "cada carta. «Revisar» mira la tabla de quien grita «¡Lotería!»; «Imprimir» saca tablas "
       "para recortar."),
};

}  // namespace

// Builds every page at once, stacked in the same place, and hides none of them: the returned page
// list is what lets the shell show one at a time.
InstructionsScreen BuildInstructions(Builder& b, GameManager& gm) {
  InstructionsScreen screen;
  screen.panel = b.Panel("instructionsPanel", b.scene.root(),
                         {0, 0, Scene::kCanvasWidth, Scene::kCanvasHeight}, kShade)
                     ->gameObject();
  GameObject* instructions = screen.panel;
  // The sheet is a sibling of the pages, not their parent, and is made before them with the same
  // rectangle. Change both together, or the text drifts off its background.
  b.Panel("instructionsSheet", instructions, {70, 260, 940, 1400}, kCream, 60);
  for (int p = 0; p < kInstructionPages; ++p) {
    GameObject* page = b.Group("instructionsPage" + Index(p), instructions, {70, 260, 940, 1400});
    b.Label("instructionsPageTitle" + Index(p), page, {40, 60, 860, 120}, kInstructionTitles[p],
            66, kRosa, true);
    // The rooster, a board to put beans on, the star of a win, the sun of the open air, the
    // drum that calls a table together.
    constexpr int kPictureCards[kInstructionPages] = {0, -1, 34, 45, 28};
    // The entries are 0-based card positions, so 34 is the card printed 35. Page 1 shows the first
    // board instead, and its -1 never reaches CardKey.
    b.Picture("instructionsPagePicture" + Index(p), page, {320, 200, 300, 480},
              p == 1 ? BoardKey(0) : CardKey(kPictureCards[p]));
    // Heights are tight: this text ends at 690 + 436 = 1126, just above the page number at 1130.
    b.Label("instructionsPageText" + Index(p), page, {60, 690, 820, 436}, kInstructionTexts[p],
            48);
    b.Label("instructionsPageNumber" + Index(p), page, {0, 1130, 940, 60},
            std::to_string(p + 1) + " / " + std::to_string(kInstructionPages), 40);
    screen.pages.push_back(page);
  }
  // Next first: Enter presses the first of these a player can press (SceneBuilder.cpp).
  platform::Button* nextInstructions = b.MakeButton(
      "nextInstructionsButton", instructions, {705, 1480, 270, 130}, N_("Siguiente"), kRosa, 46);
  // The buttons are placed from right to left, at x 705, 405 and 105; each is 270 wide, which
  // leaves gaps of 30. Their y is relative to the panel: 1480 is below the page number, which ends
  // at 260 + 1130 + 60 = 1450, and the buttons end at 1610, inside the sheet's bottom edge at
  // 1660.
  platform::Button* closeInstructions = b.MakeButton(
      "closeInstructionsButton", instructions, {405, 1480, 270, 130}, N_("Cerrar"), kNight, 46);
  platform::Button* previousInstructions = b.MakeButton(
      "previousInstructionsButton", instructions, {105, 1480, 270, 130}, N_("Atrás"), kTeal, 46);
  screen.nextButton = nextInstructions->gameObject();
  screen.previousButton = previousInstructions->gameObject();

  // The listeners keep this pointer, so the GameManager has to live as long as the buttons can be
  // pressed. Which page is showing is the shell's business; nothing here tracks it.
  GameManager* shell = &gm;
  nextInstructions->onClick.AddListener([shell] { shell->NextInstructions(); });
  previousInstructions->onClick.AddListener([shell] { shell->PreviousInstructions(); });
  closeInstructions->onClick.AddListener([shell] { shell->HideInstructions(); });
  return screen;
}

}  // namespace scene
