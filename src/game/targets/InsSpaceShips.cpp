// The space ships' spawner loop.
#include "targets/InsSpaceShips.h"

#include "level/FinishPlane.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;
using platform::Rand;
using platform::Vector3;

// Start launches one coroutine, which waits a full interval before its first Spawn and then
// alternates Spawn with the same wait. The loop ends once the level stops running or the component
// is gone. Spawn decides by itself whether a ship appears, so a full holder only skips that turn.
void InsSpaceShips::Describe(platform::ClassBuilder<InsSpaceShips>& c) {
  c.Field("SpaceShipGs", &InsSpaceShips::SpaceShipGs)
      .Field("SpaceShipPar", &InsSpaceShips::SpaceShipPar)
      .State("ins", &InsSpaceShips::ins)
      .Operation("insSet", &InsSpaceShips::insSet);
}

void InsSpaceShips::Start() {
  StartCoroutine(Spawning());
}

void InsSpaceShips::insSet() {
  if (ins > 0.5f) ins -= 0.02f;
}

platform::Routine InsSpaceShips::Spawning() {
  const Handle<InsSpaceShips> self(this);
  InvokeRepeating("insSet", 1, 1);
  co_await platform::WaitForSeconds(kSpawnInterval);
  while (self && FinishPlane::isRuning) {
    self->Spawn();
    co_await platform::WaitForSeconds(kSpawnInterval);
  }
}

void InsSpaceShips::Spawn() {
  GameObject* holder = SpaceShipPar.Get();
  // The count is taken before the new ship joins: at 14 children one more still comes, at 15 none
  // does.
  if (!holder || holder->ChildCount() > kMaxShipsBeforeSpawn) return;
  const int r = Rand::Range(0, 3);
  const float u = Rand::Value();
  const float v = Rand::Value();
  const float w = Rand::Value();
  if (static_cast<size_t>(r) >= SpaceShipGs.size()) return;
  // Shifting each 0 to 1 roll by half centres the box on the spawner, so a roll of 0.5 is its
  // middle.
  const Vector3 point = gameObject()->TransformPoint(Vector3(u - 0.5f, v - 0.5f, w - 0.5f));
  GameObject* ship =
      platform::Instantiate(SpaceShipGs[r].Get(), point, platform::Quaternion::Identity());
  // The spawn point and the unturned rotation become its placement inside the holder.
  if (ship) ship->SetParent(holder, false);
}

}  // namespace barrage
