// Speed of the core: loading the scene (catalogue, widgets, shuffles) to its first frame, an idle
// menu frame, and the catalogue's preparation on its own.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/network.h"
#include "platform/random.h"
#include "scene/Game.h"
#include "shell/Catalogue.h"

namespace {

std::filesystem::path ScratchPrefs() {
  return std::filesystem::temp_directory_path() / "loteria-bench-prefs.json";
}

// The scene on an in-memory network: these measure the game, not the sockets.
scene::GameOptions SceneOptions() {
  scene::GameOptions o;
  o.prefsPath = ScratchPrefs();
  o.seed = 1;
  o.ip = "127.0.0.1";
  o.network = std::make_shared<platform::MemoryNetwork>();
  return o;
}

void BM_LoadSceneToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    scene::Game game = scene::MakeGame(SceneOptions());
    game.engine->Frame(1.0 / 60);
    benchmark::DoNotOptimize(game.engine->scene().revision());
  }
}
BENCHMARK(BM_LoadSceneToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_IdleMenuFrame(benchmark::State& state) {
  scene::Game game = scene::MakeGame(SceneOptions());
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

int main(int argc, char** argv) {
  // The network benchmarks use real sockets: loopback only.
  platform::LoopbackGuard::Enable();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
