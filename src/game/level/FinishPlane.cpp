// The level controller: start of the game scene, the countdown tick, the result and the result
// screen's actions.
#include "level/FinishPlane.h"

#include <algorithm>
#include <cstdio>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishedScreen.h"
#include "level/ResultUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/content/JsonReader.h"
#include "platform/render/Light.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsScr.h"
#include "services/GameCenterManager.h"
#include "services/ServiceSettings.h"

namespace barrage {

using platform::Color;
using platform::GameObject;
using platform::Prefs;
using platform::Quaternion;
using platform::Routine;
using platform::Vector3;

namespace {
// Runs one level from placement to result. Start reads the stored level number, LoadLevels places
// the template and opens play, and ModelCount then ticks until the time is gone or the target node
// is empty. Endings meet in ResultV, which closes play on its first call, so that later calls
// return at once; Lose and isNuclearBombing record their facts before calling it. The result
// screen's choices come back through ResultUIOnClick, which stores a level number and requests the
// scene again, or leads elsewhere.
constexpr float kShowAdDelay = 0.25f;
constexpr float kFlashStep = 0.15f;
constexpr float kFlashIntensity = 15;
constexpr int32_t kStoreFromResult = 1;
}  // namespace

bool FinishPlane::isRuning = false;
int32_t FinishPlane::OpenStorePageInx = 0;

void FinishPlane::Describe(platform::ClassBuilder<FinishPlane>& c) {
  c.Static("isRuning", &FinishPlane::isRuning)
      .Static("OpenStorePageInx", &FinishPlane::OpenStorePageInx)
      .Field("CanvaR", &FinishPlane::CanvaR)
      .Field("ResultUIR", &FinishPlane::ResultUIR)
      .Field("Text_Countdown", &FinishPlane::Text_Countdown)
      .Field("Text_Lv", &FinishPlane::Text_Lv)
      .Field("fpController", &FinishPlane::fpController)
      .State("ResultUIClone", &FinishPlane::ResultUIClone)
      .State("lv", &FinishPlane::lv)
      .State("ResourcesLength", &FinishPlane::ResourcesLength)
      .State("Minute", &FinishPlane::Minute)
      .State("Second", &FinishPlane::Second)
      .State("ModClone", &FinishPlane::ModClone)
      .State("ModelsDynamicObjectsT", &FinishPlane::ModelsDynamicObjectsT)
      .State("isNuclearBomb", &FinishPlane::isNuclearBomb)
      .Field("DirLig", &FinishPlane::DirLig)
      .State("lossCause", &FinishPlane::lossCause)
      .State("goldEarned", &FinishPlane::goldEarned)
      .Operation("LoadLevels", &FinishPlane::LoadLevels)
      .Operation("ModelCount", &FinishPlane::ModelCount)
      .Operation("ResultV", &FinishPlane::ResultV)
      .Operation("isNuclearBombing", &FinishPlane::isNuclearBombing)
      .Operation("OverForDirectionalLight", &FinishPlane::OverForDirectionalLight)
      .Operation("OpenStore", &FinishPlane::OpenStore)
      .Operation("ResultUIOnClick", &FinishPlane::ResultUIOnClick);
}

std::string FinishPlane::CountdownText(int32_t minute, int32_t second) {
  char buf[32];
  // Minute 4 and second 59 give 04' 59. Two 32-bit numbers at their longest, 11 characters each,
  // still fit the buffer.
  std::snprintf(buf, sizeof buf, "%02d' %02d", minute, second);
  return buf;
}

// A stored number below 0 is read as level 0; one above the last plays the last level, and the
// label names that level.
void FinishPlane::Start() {
  lv = std::max(0, Prefs::GetInt(saved::kLv));
  if (AdsScr* ads = gameObject()->GetComponent<AdsScr>()) ads->RequestInterstitial();
  ResourcesLength = platform::ResourceStore::Count();
  // With 12 templates the highest level is 10. The outer max keeps the index at 0 when the store
  // has fewer than two templates and the upper bound is negative.
  lv = std::max(0, std::min(lv, ResourcesLength - 2));
  // The label names the level placed: a stored number past the last level (the campaign won
  // and Next pressed) replays the last level, and no label names one that does not exist.
  if (Text_Lv) Text_Lv->text = "Lv " + std::to_string(int64_t{lv} + 1);
  // This opens play, which the tick started below depends on: ModelCount returns at once while
  // isRuning is false.
  LoadLevels();
  InvokeRepeating("ModelCount", 1, 1);
}

void FinishPlane::LoadLevels() {
  const GameObject* level = platform::ResourceStore::Load("Models" + std::to_string(lv));
  ModClone = platform::Instantiate(level, Vector3::Zero(), Quaternion::Identity());
  // Cleared first, so a level without a direct child of that name leaves null here and ModelCount
  // declares no win for it.
  ModelsDynamicObjectsT = nullptr;
  if (GameObject* placed = ModClone.Get())
    for (GameObject* child : placed->Children())
      if (child->Name() == "DynamicObjects") {
        ModelsDynamicObjectsT = child;
        break;
      }
  isRuning = true;
  platform::AudioListener::volume = 1;
}

void FinishPlane::ModelCount() {
  if (!isRuning) return;
  // The time moves on before the win is tested. From 5:00 the first tick gives 4:59, the 300th
  // reaches 0:00, and the 301st finds nothing left and loses.
  if (Second > 0) {
    --Second;
  } else if (Minute > 0) {
    --Minute;
    Second = 59;
  } else {
    Lose(LossCause::TimeOut);
    if (Text_Countdown) Text_Countdown->text = CountdownText(Minute, Second);
    return;
  }
  if (Text_Countdown) Text_Countdown->text = CountdownText(Minute, Second);
  // The tick that reaches 0:00 can still win here. A missing node is not taken for an empty one.
  if (ModelsDynamicObjectsT && ModelsDynamicObjectsT->ChildCount() == 0) ResultV(true);
}

void FinishPlane::ResultV(bool isSucceed) {
  if (!isRuning) return;
  // Closed before the steps below, so a further ResultV or Lose that they might cause returns
  // early and the level keeps one result.
  isRuning = false;
  CancelInvoke("ModelCount");
  platform::AudioListener::volume = 0;
  platform::Destroy(ModClone);

  if (const Main_Camera* controller = Main_Camera::mCameraScr.Get())
    platform::SendMessage(controller->BarrelG, "FireInterrupt");

  GameObject* screen =
      platform::Instantiate(ResultUIR.Get(), Vector3::Zero(), Quaternion::Identity());
  ResultUIClone = screen;
  if (screen && CanvaR) screen->SetParent(CanvaR.Get(), false);
  ResultUI* result = screen ? screen->GetComponent<ResultUI>() : nullptr;
  if (result && result->LevelText) result->LevelText->text = "Level: " + std::to_string(lv + 1);
  if (result) result->ShowRun(CountdownText(Minute, Second), goldEarned);

  if (isSucceed) {
    // With 12 templates the last level is 10, and winning it reports 11 levels, as numbering
    // starts at 0.
    if (lv >= ResourcesLength - 2)
      if (auto* finished = screen ? screen->GetComponent<FinishedScreen>() : nullptr)
        finished->Show(ResourcesLength - 1);
    Prefs::SetInt(saved::kLv, lv + 1);
    if (GameCenterManager* services = gameObject()->GetComponent<GameCenterManager>())
      services->ReportScore(ServiceSettings::LeaderboardId(), lv + 1);
  } else {
    if (result) result->isGameOver();
    if (result) result->ShowLossCause(lossCause);
    if (isNuclearBomb && screen) {
      if (auto* image = screen->GetComponent<platform::Image>()) image->color = Color(0, 0, 0, 0);
      for (GameObject* child : screen->Children())
        if (child->Name() == "halo") {
          child->SetActive(false);
          break;
        }
    }
  }
  if (AdsScr* ads = gameObject()->GetComponent<AdsScr>()) ads->Invoke("ShowAd", kShowAdDelay);
}

void FinishPlane::Lose(LossCause cause) {
  // The cause is set before ResultV, which clears isRuning and reads the cause for the screen. One
  // that comes after the result is ignored.
  if (isRuning && lossCause == LossCause::None) lossCause = cause;
  ResultV(false);
}

void FinishPlane::NoteGoldGained(int32_t amount) {
  // A negative amount does not lower the sum, and gains after the result do not count.
  if (isRuning && amount > 0) goldEarned = saved::SaturatingAdd(goldEarned, amount);
}

void FinishPlane::isNuclearBombing() {
  // Set before Lose, because ResultV reads it while it prepares the screen.
  isNuclearBomb = true;
  if (const Main_Camera* controller = Main_Camera::mCameraScr.Get())
    for (GameObject* child : controller->gameObject()->Children())
      if (child->Name() == "NuclearBombing") {
        child->SetActive(true);
        break;
      }
  StartCoroutine(OverForDirectionalLight());
  Lose(LossCause::Nuclear);
}

// Brightens the light in two steps, about 0.15 s and 0.3 s after the start, adding 15 each time
// while the colour turns redder. The handle is read again after each wait, since the light may
// have gone in the meantime.
Routine FinishPlane::OverForDirectionalLight() {
  co_await platform::WaitForSeconds(kFlashStep);
  if (platform::Light* light = DirLig.Get()) {
    light->intensity += kFlashIntensity;
    light->color = Color(1, 0.84f, 0.84f, 1);
  }
  co_await platform::WaitForSeconds(kFlashStep);
  if (platform::Light* light = DirLig.Get()) {
    light->intensity += kFlashIntensity;
    light->color = Color(1, 0.62f, 0.62f, 1);
  }
}

void FinishPlane::OpenStore(int32_t pageInx) {
  OpenStorePageInx = pageInx;
  GetWorld().RequestScene("Store");
}

void FinishPlane::ResultUIOnClick(int32_t i) {
  if (i == 5) {
    platform::OpenAddress(ServiceSettings::StoreListingUrl(), gameObject());
  } else if (i == 4) {
    OpenStore(kStoreFromResult);
  } else if (i == 3) {
    if (GameCenterManager* services = gameObject()->GetComponent<GameCenterManager>())
      services->ShowLeaderboard();
  } else {
    // On the result of level 3, an offset of 0 stores 3 and 1 stores 4, for Start to read in the
    // new scene. With 12 templates, 1 after level 10 gives 11, which passes the test below and
    // which Start brings down to 10.
    lv = saved::SaturatingAdd(lv, i);
    if (lv < ResourcesLength) {
      // A negative offset stops at the first level: level 0 with -1 stores 0.
      lv = std::max(0, lv);
      Prefs::SetInt(saved::kLv, lv);
      GetWorld().RequestScene("Gatling");
    }
  }
}

}  // namespace barrage

namespace platform {
namespace {
// Load and Dump share this table, so a name written can be read back. A cause added to the enum
// needs a row here.
const EnumNames<barrage::LossCause> kLossCauses[] = {
    {barrage::LossCause::None, "None"},      {barrage::LossCause::TimeOut, "TimeOut"},
    {barrage::LossCause::Fell, "Fell"},      {barrage::LossCause::Hits, "Hits"},
    {barrage::LossCause::Rocket, "Rocket"},  {barrage::LossCause::UfoBeam, "UfoBeam"},
    {barrage::LossCause::Nuclear, "Nuclear"}};
}  // namespace

bool FieldCodec<barrage::LossCause>::Load(const Json& j, barrage::LossCause& out,
                                          LoadContext& ctx) {
  return ReadEnum(j, out, kLossCauses, "loss cause", ctx);
}

Json FieldCodec<barrage::LossCause>::Dump(const barrage::LossCause& v, const DumpContext&) {
  return EnumName(v, kLossCauses);
}
}  // namespace platform
