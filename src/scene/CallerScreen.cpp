// The caller screen, "Cantar para la mesa": the card being called as large as the screen
// allows, its name and verse in large type, the count and the pace along the top, and the
// caller's controls along the bottom. The deck's end and the question before ending a round
// come up over it.
#include "caller/BoardCheck.h"
#include "caller/TableCaller.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

namespace scene {

using platform::GameObject;
using platform::Rect;
using platform::Scene;

namespace {

constexpr float W = Scene::kCanvasWidth;
constexpr float H = Scene::kCanvasHeight;
// The card frame keeps the card art's shape (306x478).
constexpr Rect kCardPanel{190, 180, 700, 700 * 478.0f / 306};

// The controls: two rows of four along the bottom.
Rect Control(int row, int column) {
  return Rect{40 + 250.0f * static_cast<float>(column), 1570 + 165.0f * static_cast<float>(row),
              230, 140};
}

}  // namespace

GameObject* BuildCallerScreen(Builder& b, TableCaller& caller, VerseSetting& verses,
                              platform::Toggle*& versesToggle) {
  GameObject* screen = b.Panel("callerScreen", b.scene.root(), {0, 0, W, H}, kNight)->gameObject();
  screen->SetActive(false);
  b.Picture("callerBackdrop", screen, {0, 0, W, H}, "ui:background");

  platform::Button* exit = b.MakeButton("callerExitButton", screen, {30, 40, 120, 120}, "×",
                                        kNight, 84);
  // The count and the pace on dark plates, readable over the papel picado.
  const platform::Color plate{38, 20, 72, 200};
  b.Panel("callerCountPlate", screen, {180, 46, 400, 108}, plate, 54);
  caller.callerCount = b.Label("callerCount", screen, {180, 40, 400, 120}, "", 68, kCream, true);
  b.Panel("callerPacePlate", screen, {600, 46, 450, 108}, plate, 54);
  platform::Text* pace =
      b.Label("callerPace", screen, {600, 40, 450, 120}, "", 36, kWarning, true);
  pace->wrap = false;
  caller.callerPace = pace;

  GameObject* cardPanel = b.Framed("callerCardPanel", screen, kCardPanel, "ui:card_frame")
                              ->gameObject();
  caller.callerCard = b.Picture("callerCard", cardPanel,
                                {30, 30, kCardPanel.w - 60, kCardPanel.h - 72}, "");
  auto* anim = cardPanel->AddComponent<platform::Animator>();
  anim->AddState("Shown");
  anim->AddTransition(platform::Animator::kAnyState, "ShowCard", "Shown",
                      {.self = platform::Tween::kFlip, .seconds = 0.5});
  cardPanel->SetActive(false);
  caller.callerCardPanel = cardPanel;
  caller.animCaller = anim;
  platform::Text* countdown =
      b.Label("callerCountdown", screen, {0, 520, W, 420}, "", 380, kWarning, true);
  countdown->gameObject()->SetActive(false);
  caller.callerCountdown = countdown;
  caller.callerCardName =
      b.Label("callerCardName", screen, {0, 1290, W, 130}, "", 104, kCream, true);
  caller.callerVerse = b.Label("callerVerse", screen, {60, 1420, 960, 140}, "", 46, kWarning);

  platform::Button* slower =
      b.MakeButton("callerSlowerButton", screen, Control(0, 0), "Más lento", kNight, 44);
  platform::Button* pause =
      b.MakeButton("callerPauseButton", screen, Control(0, 1), "Pausa", kRosa, 52);
  platform::Button* faster =
      b.MakeButton("callerFasterButton", screen, Control(0, 2), "Más rápido", kNight, 44);
  platform::Button* repeat =
      b.MakeButton("callerRepeatButton", screen, Control(0, 3), "Otra vez", kTeal, 48);
  platform::Button* record =
      b.MakeButton("callerRecordButton", screen, Control(1, 0), "Ya salieron", kTeal, 42);
  platform::Button* check =
      b.MakeButton("callerCheckButton", screen, Control(1, 1), "Revisar", kRosa, 48);
  platform::Button* print =
      b.MakeButton("callerPrintButton", screen, Control(1, 2), "Imprimir", kNight, 46);
  // A box and its caption, as the main menu's "Sin sonido".
  const Rect box = Control(1, 3);
  GameObject* versesObject =
      b.Group("callerVersesToggle", screen, {box.x, box.y + 25, box.w, 90});
  versesToggle = versesObject->AddComponent<platform::Toggle>();
  b.Label("callerVersesToggle.label", versesObject, {98, -25, 140, 140}, "Con versos", 38,
          kCream, true, platform::TextAlign::kLeft);
  caller.callerPrintResult =
      b.Label("callerPrintResult", screen, {40, 1872, 1000, 44}, "", 30, kCream);
  caller.callerSlowerButton = slower;
  caller.callerFasterButton = faster;
  caller.callerRepeatButton = repeat;
  caller.callerPauseLabel = platform::Ref<platform::Text>(
      "callerPauseButton.label",
      b.scene.FindComponent<platform::Text>("callerPauseButton.label"));

  // The deck's end sits over the card and leaves the controls reachable (a check, the record).
  GameObject* deckEnd = b.Framed("callerDeckEnd", screen, {110, 560, 860, 560}, "ui:sheet")
                            ->gameObject();
  b.Label("callerDeckEnd.title", deckEnd, {0, 110, 860, 120}, "Ya salieron todas", 84, kRosa,
          true);
  platform::Button* again = b.MakeButton("callerNewRoundButton", deckEnd, {160, 300, 540, 140},
                                         "Otra ronda", kRosa, 60);
  again->submits = true;
  deckEnd->SetActive(false);
  caller.callerDeckEnd = deckEnd;

  const Builder::Sheet ask = b.ModalSheet("callerExitPanel", screen, "¿Terminar?", kRosa,
                                          "La ronda acaba y se vuelve al menú.");
  platform::Button* keep =
      b.MakeButton("callerKeepButton", ask.sheet, {90, 410, 330, 130}, "Seguir", kTeal, 60);
  platform::Button* end =
      b.MakeButton("callerEndButton", ask.sheet, {440, 410, 330, 130}, "Terminar", kNight, 60);
  keep->cancels = true;
  caller.callerExitPanel = ask.panel;
  caller.callerScreen = screen;
  caller.verses = &verses;

  // The keyboard: Space pauses and goes on, R says the card again, Escape asks to end.
  pause->shortcut = ' ';
  repeat->shortcut = 'r';
  exit->cancels = true;

  TableCaller* c = &caller;
  exit->onClick.AddListener([c] { c->AskToEnd(); });
  keep->onClick.AddListener([c] { c->KeepCalling(); });
  end->onClick.AddListener([c] { c->EndRound(); });
  pause->onClick.AddListener([c] { c->PauseOrGoOn(); });
  slower->onClick.AddListener([c] { c->Slower(); });
  faster->onClick.AddListener([c] { c->Faster(); });
  repeat->onClick.AddListener([c] { c->Repeat(); });
  record->onClick.AddListener([c] { c->OpenRecord(); });
  check->onClick.AddListener([c] { c->OpenCheck(); });
  print->onClick.AddListener([c] { c->PrintBoards(); });
  again->onClick.AddListener([c] { c->NewRound(); });
  return screen;
}

}  // namespace scene
