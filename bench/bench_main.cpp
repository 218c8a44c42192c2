// Speed of the core: loading the scene (catalogue, widgets, shuffles) to its first frame, an idle
// menu frame, and the catalogue's preparation on its own.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/random.h"
#include "scene/Game.h"
#include "shell/Catalogue.h"

namespace {

std::filesystem::path ScratchPrefs() {
  return std::filesystem::temp_directory_path() / "loteria-bench-prefs.json";
}

void BM_LoadSceneToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    scene::Game game = scene::MakeGame({ScratchPrefs(), 1, "127.0.0.1", {}});
    game.engine->Frame(1.0 / 60);
    benchmark::DoNotOptimize(game.engine->scene().revision());
  }
}
BENCHMARK(BM_LoadSceneToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_IdleMenuFrame(benchmark::State& state) {
  scene::Game game = scene::MakeGame({ScratchPrefs(), 1, "127.0.0.1", {}});
  for (auto _ : state) game.engine->Frame(1.0 / 60);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_PrepareCatalogue(benchmark::State& state) {
  platform::SharedRandom random(5);
  for (auto _ : state) {
    std::vector<CardRef> cards;
    std::vector<BoardRef> boards;
    for (int i = 0; i < 54; ++i) cards.push_back(std::make_shared<Card>());
    for (int i = 0; i < 20; ++i) {
      boards.push_back(std::make_shared<Board>(Board{0, std::make_shared<CardIds>(16, 0), {}, {}}));
    }
    std::vector<CardRef> sortedCards;
    std::vector<BoardRef> sortedBoards;
    catalogue::Number(cards, boards);
    catalogue::CopyCardsAndBoards(cards, boards, sortedCards, sortedBoards);
    catalogue::ShuffleCards(cards, random);
    catalogue::ShuffleBoards(boards, random);
    benchmark::DoNotOptimize(cards.data());
  }
}
BENCHMARK(BM_PrepareCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
