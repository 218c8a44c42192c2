#pragma once
// The caller screen in either shape of window. Upright it lays out on the 1080x1920 canvas like
// every screen; in a landscape window it turns the canvas to 1920x1080 and sets the card on the
// left at the full height and the name, the verse and the controls beside it, so the screen is
// filled either way. The record and the check keep their upright layout: while one of them is
// open the canvas stands upright again. Any other screen leaves the canvas upright.
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace scene {

// An object of the caller screen and its place on each canvas.
struct CallerPlace {
  std::string name;
  platform::Rect upright;
  platform::Rect wide;
};
const std::vector<CallerPlace>& CallerPlaces();
// Puts every object of CallerPlaces where the canvas's shape wants it.
void LayOutCaller(platform::Scene& scene, bool wide);

// A window at least this much wider than high is landscape.
inline constexpr float kLandscapeAspect = 1.2f;

class CallerLayout : public platform::Component {
 public:
  platform::Ref<platform::GameObject> callerScreen{"callerScreen"};
  platform::Ref<platform::GameObject> recordPanel{"recordPanel"};
  platform::Ref<platform::GameObject> checkPanel{"checkPanel"};

  void Update() override;
  bool wide() const { return wide_; }

 private:
  bool wide_ = false;
};

}  // namespace scene
