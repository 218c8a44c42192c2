#include "frontend/sound/Sounds.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstddef>

namespace frontend {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One cycle of a waveform made of harmonics, read with linear interpolation: a table look-up
// a sample instead of a sine per harmonic keeps the whole tune to a few milliseconds.
class Wave {
 public:
  explicit Wave(std::initializer_list<double> harmonics) {
    for (std::size_t i = 0; i <= kSize; ++i) {
      double v = 0, h = 1;
      for (double a : harmonics) v += a * std::sin(2 * kPi * h++ * static_cast<double>(i) / kSize);
      table_[i] = v;
    }
  }
  // The wave at `phase` cycles (any non-negative number).
  double At(double phase) const {
    const double x = (phase - std::floor(phase)) * kSize;
    const auto i = static_cast<std::size_t>(x);
    return table_[i] + (table_[i + 1] - table_[i]) * (x - static_cast<double>(i));
  }

 private:
  static constexpr std::size_t kSize = 2048;
  std::array<double, kSize + 1> table_{};
};

const Wave& Sine() {
  static const Wave wave{1.0};
  return wave;
}

// A mix being built in floating point. Notes that run past the end wrap to the start when the
// mix is a loop.
struct Mix {
  int rate;
  std::vector<double> buffer;
  bool loop;

  void Add(std::size_t at, double v) {
    if (at < buffer.size()) {
      buffer[at] += v;
    } else if (loop && !buffer.empty()) {
      buffer[at % buffer.size()] += v;
    }
  }

  // A trumpet-like voice: a few strong harmonics, a quick attack, a late vibrato.
  void Brass(double start, double length, int midi, double gain) {
    static const Wave brass{1.0, 0.62, 0.46, 0.30, 0.18, 0.09};
    const double f = Hz(midi);
    constexpr double kAttack = 0.03, kRelease = 0.06;
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>((length + kRelease) * rate);
    const double settle = std::exp(-1.0 / (0.08 * rate));  // the attack's overshoot fades
    double overshoot = 0.25;
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate;
      double env = 1;
      if (t < kAttack) {
        env = t / kAttack;
      } else {
        env = 0.75 + overshoot;
        overshoot *= settle;
      }
      if (t > length) env *= std::max(0.0, 1.0 - (t - length) / kRelease);
      const double vibrato = t > 0.15 ? 1.0 + 0.004 * Sine().At(5.5 * t) : 1.0;
      phase += f * vibrato / rate;
      Add(first + i, gain * env * brass.At(phase));
    }
  }

  // A plucked voice (bass or guitar): bright at first, dying away.
  void Pluck(double start, int midi, double gain, double decay) {
    const double f = Hz(midi);
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>(decay * 4 * rate);  // down to 2%
    // The upper harmonics die faster than the fundamental.
    const double k1 = std::exp(-1.0 / (decay * rate));
    const double k2 = std::exp(-3.0 / (decay * rate));
    const double k3 = std::exp(-5.0 / (decay * rate));
    double e1 = 1, e2 = 0.5, e3 = 0.25;
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate;
      const double cycles = f * t;
      const double v = e1 * Sine().At(cycles) + e2 * Sine().At(2 * cycles) +
                       e3 * Sine().At(3 * cycles);
      Add(first + i, gain * std::min(1.0, t / 0.004) * v);
      e1 *= k1;
      e2 *= k2;
      e3 *= k3;
    }
  }

  Pcm Finish(double peak) const {
    double top = 0;
    for (double v : buffer) top = std::max(top, std::abs(v));
    const double scale = top > 0 ? peak * 32767 / top : 0;
    Pcm out;
    out.rate = rate;
    out.samples.reserve(buffer.size());
    for (double v : buffer) out.samples.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
    return out;
  }
};

struct Note {
  int midi;
  int beats;
};

}  // namespace

Pcm MenuMusic(int rate) {
  constexpr double kBeat = 60.0 / 168;  // a brisk waltz
  constexpr int kBars = 16;
  // The chord of each bar: its root (a bass note) and the three notes the guitar strums.
  struct Chord {
    int root, fifth;
    int notes[3];
  };
  constexpr Chord kG{43, 50, {67, 71, 74}};
  constexpr Chord kD{38, 45, {66, 69, 72}};  // D7 without its root: F#, A, C
  constexpr Chord kC{36, 43, {64, 67, 72}};
  const Chord bars[kBars] = {kG, kG, kD, kD, kD, kD, kG, kG, kC, kC, kG, kG, kD, kD, kD, kG};
  const std::vector<std::vector<Note>> melody = {
      {{74, 2}, {71, 1}}, {{67, 1}, {71, 1}, {74, 1}}, {{78, 2}, {76, 1}},
      {{74, 1}, {72, 1}, {69, 1}}, {{69, 2}, {72, 1}}, {{78, 1}, {76, 1}, {74, 1}},
      {{71, 2}, {74, 1}}, {{79, 3}}, {{76, 2}, {79, 1}}, {{76, 1}, {74, 1}, {72, 1}},
      {{74, 2}, {71, 1}}, {{67, 1}, {69, 1}, {71, 1}}, {{69, 2}, {72, 1}},
      {{78, 1}, {76, 1}, {72, 1}}, {{69, 1}, {72, 1}, {66, 1}}, {{67, 3}}};

  Mix mix{rate, std::vector<double>(static_cast<std::size_t>(kBars * 3 * kBeat * rate), 0.0), true};
  for (int bar = 0; bar < kBars; ++bar) {
    const double at = bar * 3 * kBeat;
    const Chord& c = bars[bar];
    // Oom: the bass on the first beat, root and fifth in turn. Pah, pah: the guitar.
    mix.Pluck(at, bar % 2 == 0 ? c.root : c.fifth, 0.55, 0.22);
    for (int beat = 1; beat < 3; ++beat) {
      for (int n : c.notes) mix.Pluck(at + beat * kBeat, n, 0.12, 0.08);
    }
    double t = at;
    for (const Note& n : melody[static_cast<std::size_t>(bar)]) {
      mix.Brass(t, n.beats * kBeat - 0.03, n.midi, 0.16);
      t += n.beats * kBeat;
    }
  }
  return mix.Finish(0.45);
}

Pcm Fanfare(int rate) {
  // Three quick pickups, then up the C major chord to a held top note over its harmony.
  constexpr double kLength = 1.55;
  Mix mix{rate, std::vector<double>(static_cast<std::size_t>(kLength * rate), 0.0), false};
  const Note tune[] = {{67, 1}, {67, 1}, {67, 1}, {72, 2}, {76, 2}};
  double t = 0;
  for (const Note& n : tune) {
    mix.Brass(t, n.beats * 0.11 - 0.02, n.midi, 0.3);
    t += n.beats * 0.11;
  }
  const double hold = kLength - t - 0.1;
  mix.Brass(t, hold, 79, 0.3);
  mix.Brass(t, hold, 76, 0.2);
  mix.Brass(t, hold, 72, 0.2);
  mix.Pluck(t, 36, 0.6, 0.3);
  return mix.Finish(0.8);
}

}  // namespace frontend
