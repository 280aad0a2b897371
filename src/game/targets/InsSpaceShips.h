// The space ships' spawner: every 3 seconds, while the level runs and the holder has 14 ships or
// fewer, a random one of three ship templates appears at a random point of the spawner's box
// (its position, rotation and scale), unturned, as a child of the holder. The holder goes with
// the mother ship, which ends the spawning.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

class InsSpaceShips : public platform::Component {
 public:
  static constexpr float kSpawnInterval = 3;
  static constexpr int kMaxShipsBeforeSpawn = 14;

  // --- scene data ---
  std::vector<platform::Handle<platform::GameObject>> SpaceShipGs;  // three ship templates
  platform::Handle<platform::GameObject> SpaceShipPar;              // the holder of the ships

  // --- run-time state ---
  float ins = 3;  // eases from 3 down to 0.5 once a second; nothing reads it

  void Start() override;
  void insSet();

  static void Describe(platform::ClassBuilder<InsSpaceShips>& c);

 private:
  platform::Routine Spawning();
  void Spawn();
};

}  // namespace barrage
