// The edge marker towards the nearest target out of view.
#include "level/TargetMarker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Main_Camera.h"
#include "level/CountedTargets.h"
#include "platform/core/FloatMath.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace barrage {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {
// Each LateUpdate picks the counted target nearest to the camera and hides the marker when that
// target's pixel lies within the inset screen. Otherwise it extends the direction from the centre
// to a frame, places the marker there, turns the arrow and writes the distance. Margins are given
// for the reference width and scale with the real one.
constexpr float kReferenceWidth = 2208;
constexpr float kSideways = 0.25f;  // a target right behind is shown to the right
}  // namespace

void TargetMarker::Describe(platform::ClassBuilder<TargetMarker>& c) {
  c.Field("arrowT", &TargetMarker::arrowT)
      .Field("distanceText", &TargetMarker::distanceText)
      .Field("margin", &TargetMarker::margin)
      .Field("topMargin", &TargetMarker::topMargin)
      .Field("bottomMargin", &TargetMarker::bottomMargin)
      .State("targetT", &TargetMarker::targetT)
      .State("isShown", &TargetMarker::isShown);
}

void TargetMarker::Show(bool shown) {
  isShown = shown;
  if (GameObject* arrow = arrowT.Get(); arrow && arrow->ActiveSelf() != shown)
    arrow->SetActive(shown);
  if (distanceText && distanceText->gameObject()->ActiveSelf() != shown)
    distanceText->gameObject()->SetActive(shown);
}

// targetT doubles as the "found one" flag, so the first child is taken whatever `best` holds.
// Squared distances order the same as real ones, and a tie keeps the earlier child. `at` is
// written only when a target is found.
bool TargetMarker::Nearest(const Vector3& from, Vector3& at) {
  targetT = nullptr;
  const GameObject* targets = CountedTargets();
  if (!targets) return false;
  float best = 0;
  for (GameObject* target : targets->Children()) {
    const Vector3 p = TargetPoint(*target);
    const float d = (p - from).SqrMagnitude();
    if (!targetT || d < best) {
      targetT = target;
      best = d;
      at = p;
    }
  }
  return targetT.Get() != nullptr;
}

void TargetMarker::LateUpdate() {
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  const platform::Camera* camera =
      controller ? controller->gameObject()->GetComponent<platform::Camera>() : nullptr;
  Vector3 at;
  if (!camera || !Nearest(camera->gameObject()->Position(), at)) return Show(false);

  const platform::World& world = GetWorld();
  const float width = static_cast<float>(world.ScreenWidth()),
              height = static_cast<float>(world.ScreenHeight());
  const float inset = margin * width / kReferenceWidth;
  const Vector2 centre{width * 0.5f, height * 0.5f};
  const auto pixel = camera->WorldToScreenPoint(at);
  if (pixel && pixel->x >= inset && pixel->x <= width - inset && pixel->y >= inset &&
      pixel->y <= height - inset)
    return Show(false);

  // Towards the target across the screen: from the centre to its pixel, or, for a target behind
  // the view, along its sideways and upward offsets as the camera sees them.
  Vector2 towards;
  if (pixel) {
    towards = Vector2{pixel->x - centre.x, pixel->y - centre.y};
  } else {
    const Vector3 local =
        camera->gameObject()->Rotation().Inverse() * (at - camera->gameObject()->Position());
    // The small addend avoids dividing by zero for a target straight behind, where both offsets
    // are 0.
    const float magnitude = std::sqrt(local.x * local.x + local.y * local.y) + 1e-6f;
    towards = Vector2{local.x / magnitude, local.y / magnitude};
    // Straight behind gives (0, 0), which becomes (0.25, 0) and sends the marker to the right
    // edge.
    if (std::fabs(towards.x) < kSideways) towards.x = towards.x < 0 ? -kSideways : kSideways;
  }
  // The frame it runs along (screen y grows upwards): clear of the HUD's bands.
  const float top = height - topMargin * width / kReferenceWidth;
  const float bottom = bottomMargin * width / kReferenceWidth;
  const float reachX = std::max(centre.x - inset, 1.0f);
  // The upper and lower bands may differ, so the vertical reach depends on the direction.
  const float reachY = std::max(towards.y > 0 ? top - centre.y : centre.y - bottom, 1.0f);
  // The smaller factor belongs to the edge met first. With reaches 1000 and 400 and a direction of
  // (500, 400), the factors are 2 and 1, so the marker stops at the upper edge. 1e9 rules out an
  // edge the direction never meets.
  const float scale = std::min(std::fabs(towards.x) > 1e-6f ? reachX / std::fabs(towards.x) : 1e9f,
                               std::fabs(towards.y) > 1e-6f ? reachY / std::fabs(towards.y) : 1e9f);
  const Vector2 edge{centre.x + towards.x * scale, centre.y + towards.y * scale};

  Show(true);
  gameObject()->SetPosition(Vector3(edge.x, edge.y, 0));
  // Angle 0 points along positive x, so the unrotated arrow has to point right.
  if (GameObject* arrow = arrowT.Get())
    arrow->SetLocalRotation(Quaternion::AngleAxis(
        platform::Atan2(towards.y, towards.x) * platform::kRad2Deg, Vector3::Forward()));
  if (distanceText) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a distance is never negative
    const int metres = static_cast<int>((at - camera->gameObject()->Position()).Magnitude() + 0.5f);
    distanceText->text = std::to_string(metres) + " m";
  }
}

}  // namespace barrage
