#pragma once
// Builds the game's one scene: every screen, widget, picture and sound, the menu's animator, the
// catalogue and the bindings of widgets to the game's operations. Object names are stable; the
// headless driver and the tests find widgets by them (docs/scene-objects.md lists them).
#include <string>

#include "scene/Builder.h"
#include "scene/CatalogueFile.h"
#include "scene/SoundKeys.h"

namespace scene {

void BuildLoteriaScene(platform::Scene& scene, const CatalogueData& catalogue);

// Sprite and sound keys for catalogue entries.
std::string CardKey(int id);
std::string BoardKey(int id);

// The name of a difficulty level (a message) for the solo screen ("Fácil", "Normal", "Difícil").
const char* DifficultyLabel(int level);
// The level names under a difficulty slider laid out at `slider` ("NAME.mark[i]").
void DifficultyMarks(Builder& b, const std::string& name, platform::GameObject* parent,
                     platform::Rect slider);

}  // namespace scene
