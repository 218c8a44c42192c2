#pragma once
// Where the 1080x1920 canvas lands on the output, and the part of a slider its knob travels:
// shared by drawing and input so they agree.
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace frontend {

// Where the canvas lands on the output: output pixel = offset + canvas point * scale. Fitted
// and centred, with bars where the shapes differ.
struct Layout {
  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
  int outputWidth = 0;
  int outputHeight = 0;

  // The canvas's size (canvas units): portrait, or turned by a screen for a landscape window.
  float canvasWidth = platform::Scene::kCanvasWidth;
  float canvasHeight = platform::Scene::kCanvasHeight;

  static Layout Fit(int outputWidth, int outputHeight,
                    float canvasWidth = platform::Scene::kCanvasWidth,
                    float canvasHeight = platform::Scene::kCanvasHeight);
  float ToCanvasX(float px) const { return (px - offsetX) / scale; }
  float ToCanvasY(float py) const { return (py - offsetY) / scale; }
};

// The part of a slider's rectangle its knob travels along (canvas units): the knob's centre
// runs from x0 to x1 at height y. Shared by drawing and dragging so they agree.
struct SliderTrack {
  float x0 = 0, x1 = 0, y = 0, knobRadius = 0;
  static SliderTrack Of(const platform::Rect& world);
  float ValueAt(const platform::Slider& slider, float canvasX) const;
};

}  // namespace frontend
