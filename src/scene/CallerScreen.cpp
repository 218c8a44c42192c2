// The caller screen, "Cantar para la mesa": the card being called as large as the screen
// allows, its name and verse in large type, the count and the pace along the top, and the
// caller's controls along the bottom. The deck's end and the question before ending a round
// come up over it.
#include "caller/BoardCheck.h"
#include "caller/CallerPhones.h"
#include "caller/TableCaller.h"
#include "platform/fault.h"
#include "scene/ScreenShape.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

namespace scene {

using platform::GameObject;
using platform::Rect;
using platform::Scene;

namespace {

// Where an object of the caller screen stands on the upright canvas (ScreenShape.cpp holds
// both shapes).
Rect Upright(const std::string& name) {
  for (const CallerPlace& place : CallerPlaces()) {
    if (place.name == name) return place.upright;
  }
  throw platform::Fault("the caller screen has no place for " + name);
}

// "Tablas en los teléfonos": its button beside the card, and over the screen the table's
// address as text and as a QR code (the wait room's call to join, in the same look), the phones
// seated, and the round's start with them.
void BuildPhonesPanel(Builder& b, GameObject* screen, TableCaller& caller) {
  CallerPhones& phones = *caller.phones;
  platform::Button* open = b.MakeButton("callerPhonesButton", screen, Upright("callerPhonesButton"),
                                        N_("Tablas en los teléfonos"), kTeal, 34);
  GameObject* panel =
      b.Panel("callerPhonesPanel", screen, Upright("callerPhonesPanel"), kShade)->gameObject();
  platform::Image* sheetImage = b.Framed("callerPhonesPanel.sheet", panel,
                                         Upright("callerPhonesPanel.sheet"), "ui:sheet");
  sheetImage->preserveAspect = false;  // the sheet's art stretched over its taller shape
  GameObject* sheet = sheetImage->gameObject();
  b.Label("callerPhonesPanel.title", sheet, {0, 108, 960, 86}, N_("Tablas en los teléfonos"), 62,
          kRosa, true);
  GameObject* web = b.Panel("callerWebPanel", sheet, {60, 200, 420, 600}, kCream, 0)->gameObject();
  b.Label("callerWebJoinText", web, {0, 0, 420, 110}, N_("Únanse desde el teléfono"), 44, kRosa,
          true);
  phones.callerWebQrImage = b.Picture("callerWebQrImage", web, {10, 120, 400, 400}, "");
  phones.callerWebUrlText = b.Label("callerWebUrlText", web, {-30, 530, 480, 60}, "", 26);
  phones.callerPhonesCount =
      b.Label("callerPhonesCount", sheet, {510, 200, 400, 100}, "", 40, kInk, true);
  phones.callerPhonesList = b.Label("callerPhonesList", sheet, {510, 310, 400, 480}, "", 38, kInk);
  b.Label("callerPhonesPanel.text", sheet, {60, 800, 840, 60},
          N_("Quien llegue después juega la ronda siguiente."), 32, kInk);
  platform::Button* start = b.MakeButton("callerPhonesStartButton", sheet, {80, 870, 380, 110},
                                         N_("Comenzar"), kRosa, 56);
  platform::Button* back = b.MakeButton("callerPhonesCloseButton", sheet, {500, 870, 380, 110},
                                        N_("Seguir"), kNight, 56);
  start->submits = true;
  back->cancels = true;
  panel->SetActive(false);
  phones.callerPhonesPanel = panel;
  TableCaller* c = &caller;
  open->onClick.AddListener([c] { c->OpenPhones(); });
  start->onClick.AddListener([c] { c->StartWithPhones(); });
  back->onClick.AddListener([c] { c->ClosePhones(); });
}

}  // namespace

GameObject* BuildCallerScreen(Builder& b, TableCaller& caller, VerseSetting& verses,
                              PlayOptions& options, platform::Toggle*& versesToggle) {
  GameObject* screen = b.Panel("callerScreen", b.scene.root(), Upright("callerScreen"), kNight)->gameObject();
  screen->SetActive(false);
  b.Picture("callerBackdrop", screen, Upright("callerBackdrop"), "ui:background")
      ->preserveAspect = false;  // stretched over either shape

  platform::Button* exit = b.MakeButton("callerExitButton", screen, Upright("callerExitButton"), "×",
                                        kNight, 84);
  // The count and the pace on dark plates, readable over the papel picado.
  const platform::Color plate{38, 20, 72, 200};
  b.Panel("callerCountPlate", screen, Upright("callerCountPlate"), plate, 54);
  caller.callerCount = b.Label("callerCount", screen, Upright("callerCount"), "", 68, kCream, true);
  b.Panel("callerPacePlate", screen, Upright("callerPacePlate"), plate, 54);
  platform::Text* pace =
      b.Label("callerPace", screen, Upright("callerPace"), "", 36, kWarning, true);
  pace->wrap = false;
  caller.callerPace = pace;

  GameObject* cardPanel = b.Framed("callerCardPanel", screen, Upright("callerCardPanel"), "ui:card_frame")
                              ->gameObject();
  caller.callerCard = b.Picture("callerCard", cardPanel, Upright("callerCard"), "");
  auto* anim = cardPanel->AddComponent<platform::Animator>();
  anim->AddState("Shown");
  anim->AddTransition(platform::Animator::kAnyState, "ShowCard", "Shown",
                      {.self = platform::Tween::kFlip, .seconds = 0.5});
  cardPanel->SetActive(false);
  caller.callerCardPanel = cardPanel;
  caller.animCaller = anim;
  platform::Text* countdown =
      b.Label("callerCountdown", screen, Upright("callerCountdown"), "", 380, kWarning, true);
  countdown->gameObject()->SetActive(false);
  caller.callerCountdown = countdown;
  // "En pausa" across the card while the round is held by its pause button.
  GameObject* paused = b.Panel("callerPaused", cardPanel, Upright("callerPaused"),
                               platform::Color{38, 20, 72, 225}, 20)
                           ->gameObject();
  b.Label("callerPaused.text", paused, Upright("callerPaused.text"), N_("En pausa"), 90, kWarning,
          true);
  paused->SetActive(false);
  caller.callerPaused = paused;
  // The round's pattern, over the countdown's top while it runs.
  const Rect countdownAt = Upright("callerCountdown");
  platform::Text* patternBanner = b.Label("callerPatternBanner", screen,
                                          {countdownAt.x, countdownAt.y - 140, countdownAt.w, 140},
                                          "", 100, kCream, true);
  patternBanner->gameObject()->SetActive(false);
  caller.callerPatternBanner = patternBanner;
  caller.playOptions = &options;
  caller.callerCardName =
      b.Label("callerCardName", screen, Upright("callerCardName"), "", 104, kCream, true);
  // The verse on a dark plate, readable over the orange of the backdrop's lower half.
  caller.callerVersePlate =
      b.Panel("callerVersePlate", screen, Upright("callerVersePlate"),
              platform::Color{38, 20, 72, 170}, 40)->gameObject();
  caller.callerVerse = b.Label("callerVerse", screen, Upright("callerVerse"), "", 46, kWarning);

  platform::Button* slower =
      b.MakeButton("callerSlowerButton", screen, Upright("callerSlowerButton"), N_("Más lento"), kNight, 44);
  platform::Button* pause =
      b.MakeButton("callerPauseButton", screen, Upright("callerPauseButton"), N_("Pausa"), kRosa, 52);
  platform::Button* faster =
      b.MakeButton("callerFasterButton", screen, Upright("callerFasterButton"), N_("Más rápido"), kNight, 44);
  platform::Button* repeat =
      b.MakeButton("callerRepeatButton", screen, Upright("callerRepeatButton"), N_("Otra vez"), kTeal, 48);
  platform::Button* record =
      b.MakeButton("callerRecordButton", screen, Upright("callerRecordButton"), N_("Ya salieron"), kTeal, 42);
  platform::Button* check =
      b.MakeButton("callerCheckButton", screen, Upright("callerCheckButton"), N_("Revisar"), kRosa, 48);
  platform::Button* print =
      b.MakeButton("callerPrintButton", screen, Upright("callerPrintButton"), N_("Imprimir"), kNight, 46);
  // Two boxes and their captions, as the main menu's "Sin sonido"; the sound is the main
  // menu's own setting.
  const Rect box = Upright("callerVersesToggle");
  GameObject* versesObject = b.Group("callerVersesToggle", screen, box);
  versesToggle = versesObject->AddComponent<platform::Toggle>();
  b.Label("callerVersesToggle.label", versesObject, Upright("callerVersesToggle.label"),
          N_("Con versos"), 38, kCream, true, platform::TextAlign::kLeft);
  GameObject* muteObject = b.Group("callerMuteToggle", screen, Upright("callerMuteToggle"));
  muteObject->AddComponent<platform::Toggle>();
  b.Label("callerMuteToggle.label", muteObject, Upright("callerMuteToggle.label"),
          N_("Sin sonido"), 38, kCream, true, platform::TextAlign::kLeft);
  caller.callerPrintResult =
      b.Label("callerPrintResult", screen, Upright("callerPrintResult"), "", 30, kCream);
  caller.callerSlowerButton = slower;
  caller.callerFasterButton = faster;
  caller.callerRepeatButton = repeat;
  caller.callerPauseLabel = platform::Ref<platform::Text>(
      "callerPauseButton.label",
      b.scene.FindComponent<platform::Text>("callerPauseButton.label"));

  // The deck's end sits over the card and leaves the controls reachable (a check, the record).
  GameObject* deckEnd = b.Framed("callerDeckEnd", screen, Upright("callerDeckEnd"), "ui:sheet")
                            ->gameObject();
  // Inside the sheet's border, clear of its papel picado.
  b.Label("callerDeckEnd.title", deckEnd, {70, 128, 720, 88}, N_("Ya salieron todas"), 62,
          kRosa, true);
  // How the next round is won.
  b.Label("callerDeckEnd.next", deckEnd, {70, 216, 720, 50}, N_("La próxima ronda se gana con:"),
          38, kInk);
  PatternButtons(b, "callerPatternChoice", deckEnd, {80, 270, 700, 376}, 4, options);
  platform::Button* again = b.MakeButton("callerNewRoundButton", deckEnd, {180, 654, 500, 110},
                                         N_("Otra ronda"), kRosa, 60);
  again->submits = true;
  deckEnd->SetActive(false);
  caller.callerDeckEnd = deckEnd;

  BuildPhonesPanel(b, screen, caller);

  const Builder::Sheet ask = b.ModalSheet("callerExitPanel", screen, N_("¿Terminar?"), kRosa,
                                          N_("La ronda acaba y se vuelve al menú."));
  platform::Button* keep =
      b.MakeButton("callerKeepButton", ask.sheet, {90, 410, 330, 130}, N_("Seguir"), kTeal, 60);
  platform::Button* end =
      b.MakeButton("callerEndButton", ask.sheet, {440, 410, 330, 130}, N_("Terminar"), kNight, 60);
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
