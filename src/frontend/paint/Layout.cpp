/*
 * Fits the canvas into the output at one scale for both axes, and turns a canvas x along a
 * slider's track into a value.
 */
#include "frontend/paint/Layout.h"

#include <algorithm>

#include "platform/scene.h"

namespace frontend {

Layout Layout::Fit(int outputWidth, int outputHeight, float canvasWidth, float canvasHeight) {
  Layout l;
  l.outputWidth = outputWidth;
  l.outputHeight = outputHeight;
  l.canvasWidth = canvasWidth;
  l.canvasHeight = canvasHeight;
  // Written so that a NaN canvas size fails too; ToCanvasX and ToCanvasY divide by the scale, so 0
  // must be caught before them.
  if (outputWidth <= 0 || outputHeight <= 0 || !(canvasWidth > 0) || !(canvasHeight > 0)) {
    l.scale = 0;
    return l;
  }
  // A 1920x1080 output with a 1080x1920 canvas gives 0.5625, leaving bars of 656.25 pixels left
  // and right.
  l.scale = std::min(static_cast<float>(outputWidth) / canvasWidth,
                     static_cast<float>(outputHeight) / canvasHeight);
  l.offsetX = (static_cast<float>(outputWidth) - canvasWidth * l.scale) / 2;
  l.offsetY = (static_cast<float>(outputHeight) - canvasHeight * l.scale) / 2;
  return l;
}

SliderTrack SliderTrack::Of(const platform::Rect& r) {
  SliderTrack t;
  t.knobRadius = std::min(r.h * 0.32f, r.w / 4);
  const float margin = t.knobRadius + 4;
  t.x0 = r.x + margin;
  // A slider too narrow for both margins gets a track of no length, where ValueAt gives the
  // minimum.
  t.x1 = std::max(t.x0, r.x + r.w - margin);
  t.y = r.CenterY();
  return t;
}

float SliderTrack::ValueAt(const platform::Slider& slider, float canvasX) const {
  const float span = x1 - x0;
  const float f = span > 0 ? std::clamp((canvasX - x0) / span, 0.f, 1.f) : 0.f;
  return slider.minValue() + f * (slider.maxValue() - slider.minValue());
}

}  // namespace frontend
