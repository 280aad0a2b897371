// The level controller: places the stored level, runs its five-minute countdown, decides the
// level once, and carries out the result screen's choices.
//
// The result screen also tells the player how the level went: the time left on the clock, the
// gold earned while it ran (every gain through the gold ledger while the level is in play) and,
// after a loss, why it was lost. What ends a level in failure names its cause through Lose; a
// loss through ResultV(false) alone (a script, say) names none, and the screen gives no reason.
//
// It sits on the object that also carries the advertisement controller (AdsScr) and the
// leaderboard controller (GameCenterManager) and finds both there. Anything that ends a level
// calls ResultV (false lost, true won) or isNuclearBombing; only the first result of a level
// counts. `isRuning` and `OpenStorePageInx` are shared by the whole run and outlive scenes.
//
// Levels are the resource store's templates "Models0", "Models1" ...; each has a direct child
// "DynamicObjects" whose direct children are the level's counted targets. The highest level
// ever placed is the store's template count minus 2; winning it ends the campaign, and the
// result screen shows its finished state. The HUD's "Lv N" names the level placed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace platform {
class Text;
class Light;
}  // namespace platform

namespace barrage {

// Why a level was lost.
enum class LossCause { None, TimeOut, Fell, Hits, Rocket, UfoBeam, Nuclear };

class FinishPlane : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  static bool isRuning;             // a level is in play
  static int32_t OpenStorePageInx;  // the page the store opens with; negative: gold recharge

  Handle<GameObject> CanvaR;     // the canvas the result screen goes on
  Handle<GameObject> ResultUIR;  // the result-screen template
  Handle<platform::Text> Text_Countdown;
  Handle<platform::Text> Text_Lv;
  Handle<GameObject> fpController;  // the player's movement controller
  Handle<GameObject> ResultUIClone;
  int32_t lv = 0;  // zero-based level in play
  int32_t ResourcesLength = 0;
  int32_t Minute = 5;
  int32_t Second = 0;
  Handle<GameObject> ModClone;  // the placed level
  Handle<GameObject> ModelsDynamicObjectsT;
  bool isNuclearBomb = false;
  Handle<platform::Light> DirLig;
  LossCause lossCause = LossCause::None;  // why the level was lost, once it was
  int32_t goldEarned = 0;                 // gold gained while the level was in play

  void Start() override;

  void LoadLevels();
  // One countdown tick, once a second.
  void ModelCount();
  // Ends the level with this outcome; a level has one result only.
  void ResultV(bool isSucceed);
  // Ends the level in failure for `cause`; the cause is kept only if this is the level's result.
  void Lose(LossCause cause);
  // Ends the level by the nuclear explosion.
  void isNuclearBombing();
  // The gold ledger's gains: counted while the level is in play.
  void NoteGoldGained(int32_t amount);
  platform::Routine OverForDirectionalLight();
  void OpenStore(int32_t pageInx);
  // A result-screen action: 3 leaderboard, 4 store page 1, 5 the store listing, else a level
  // offset (0 the same level, 1 the next).
  void ResultUIOnClick(int32_t i);

  // "MM' SS", each at least two digits.
  static std::string CountdownText(int32_t minute, int32_t second);

  static void Describe(platform::ClassBuilder<FinishPlane>& c);
};

}  // namespace barrage

namespace platform {
template <>
struct FieldCodec<barrage::LossCause> {
  static bool Load(const Json& j, barrage::LossCause& out, LoadContext& ctx);
  static Json Dump(const barrage::LossCause& v, const DumpContext&);
  static void Remap(barrage::LossCause&, const CloneMap&) {}
};
}  // namespace platform
