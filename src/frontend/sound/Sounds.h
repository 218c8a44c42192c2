#pragma once
// The game's own sounds, made in code: the menu music and the win fanfare. Nothing is read from
// disk. Both come as mono 16-bit samples; the mixer converts them to the device's format.
#include <cstdint>
#include <vector>

namespace frontend {

// Mono 16-bit samples at `rate` frames a second.
struct Pcm {
  int rate = 0;
  std::vector<std::int16_t> samples;
  double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

// A cheerful waltz of sixteen bars in G major, a trumpet over the oom-pah-pah of a bass and a
// guitar. It loops without a seam: the notes that ring past the end fall into its start.
Pcm MenuMusic(int rate = 44100);

// A short brass flourish for a won game, about 1.5 s.
Pcm Fanfare(int rate = 44100);

}  // namespace frontend
