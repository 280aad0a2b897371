// The level bot's map of where it can walk: square cells over the ground of the level in play,
// built once when the level is placed from what stands in it (the static colliders; loose and
// breakable things are not in the way for long), each cell walkable or not and roofed or not,
// with paths between cells by A* and searches for the nearest cell of a kind (cover, a roof).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Engine.h"

namespace barrage::bot {

class NavGrid {
 public:
  static constexpr float kCell = 2;  // cell width in world units

  struct Cell {
    bool walkable = false;
    bool roof = false;       // something stands over it (a canopy, a bunker's roof)
    bool glassRoof = false;  // ... and shots pass through it (layer 10)
  };

  // Builds the map over the Ground-tagged objects under `level`; an empty map if there are none.
  void Build(const platform::GameObject& level);
  bool Empty() const { return cells_.empty(); }

  // The cell a point lies in, or -1 outside the map.
  int CellAt(const platform::Vector3& p) const;
  platform::Vector3 CentreOf(int cell) const;
  const Cell& At(int cell) const { return cells_[static_cast<size_t>(cell)]; }
  // Ground under the point and inside the map (walkable or not).
  bool OnGround(const platform::Vector3& p) const { return CellAt(p) >= 0; }

  // Waypoints from `from` towards `to`, ending at `to` or, when that cell cannot be walked to,
  // at the nearest walkable cell to it; empty when `from` has no walkable cell near it.
  std::vector<platform::Vector3> Path(const platform::Vector3& from,
                                      const platform::Vector3& to) const;
  // The walkable cell nearest to `from` by walking, within `reach` units of path, that `wanted`
  // accepts; -1 if none.
  int Nearest(const platform::Vector3& from, float reach,
              const std::function<bool(int)>& wanted) const;
  // The walkable cell nearest to a point in a straight line, or -1.
  int NearestWalkable(const platform::Vector3& p) const;

 private:
  bool Walkable(int x, int z) const;
  bool StraightWalk(const platform::Vector3& a, const platform::Vector3& b) const;

  float minX_ = 0, minZ_ = 0;
  int width_ = 0, depth_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace barrage::bot
