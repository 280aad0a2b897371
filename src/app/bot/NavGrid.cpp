// The bot's walking map and its paths.
#include "app/bot/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace barrage::bot {

using platform::GameObject;
using platform::Physics;
using platform::QueryTriggers;
using platform::Vector3;

namespace {
constexpr float kBodyClearance = 1.1f;  // more than half a cell: no wall slips between two cells
constexpr float kBodyHeight = 1.0f;
constexpr float kRoofReach = 80;
// The same layer as kGlassLayer in BotTuning.h, which kWeaponLayers leaves out.
constexpr int kGlassLayer = 10;
constexpr float kDiagonal = 1.41421356f;

// The Ground-tagged objects of the level with their box extents.
void GroundExtent(const GameObject& level, float& minX, float& maxX, float& minZ, float& maxZ,
                  bool& found) {
  std::vector<const GameObject*> open{&level};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    for (const GameObject* c : o->Children()) open.push_back(c);
    if (!o->CompareTag("Ground") || !o->GetComponent<platform::BoxCollider>()) continue;
    // Half the scale is half the size for a unit box lying along the axes; fabs below keeps a
    // mirrored, negative scale from swapping the edges.
    const Vector3 half = o->LossyScale() * 0.5f;
    const Vector3 p = o->Position();
    // The first box sets the bounds outright. Merging it with the caller's zeros would stretch a
    // ground from 40 to 60 into one from 0 to 60.
    minX = found ? std::min(minX, p.x - std::fabs(half.x)) : p.x - std::fabs(half.x);
    maxX = found ? std::max(maxX, p.x + std::fabs(half.x)) : p.x + std::fabs(half.x);
    minZ = found ? std::min(minZ, p.z - std::fabs(half.z)) : p.z - std::fabs(half.z);
    maxZ = found ? std::max(maxZ, p.z + std::fabs(half.z)) : p.z + std::fabs(half.z);
    found = true;
  }
}

// Something that stays in the way: a collider that is no trigger, belongs to no body and is
// not the ground itself.
bool Blocks(const platform::Collider& c) {
  if (c.IsTrigger() || c.AttachedRigidbody()) return false;
  const GameObject* o = c.gameObject();
  // The clearance sphere in Build is centred 1 up with a radius of 1.1, so it dips 0.1 into flat
  // ground at height 0; counting the ground would block every such cell. The player is left out so
  // that the cells around it stay walkable.
  return !o->CompareTag("Ground") && !o->CompareTag("Player");
}
}  // namespace

void NavGrid::Build(const GameObject& level) {
  // Emptied first, so a level without ground leaves no cells: CellAt and NearestWalkable then give
  // -1, and Path an empty list.
  cells_.clear();
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  bool found = false;
  GroundExtent(level, minX, maxX, minZ, maxZ, found);
  if (!found) return;
  minX_ = minX;
  minZ_ = minZ;
  // Rounded down, so a strip narrower than a cell at the far edge is off the map: 10.7 cells of
  // ground make 10. At least one cell is kept however small the ground is.
  width_ = std::max(1, static_cast<int>((maxX - minX) / kCell));
  depth_ = std::max(1, static_cast<int>((maxZ - minZ) / kCell));
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(depth_), Cell{});
  for (int z = 0; z < depth_; ++z)
    for (int x = 0; x < width_; ++x) {
      Cell& cell = cells_[static_cast<size_t>(z) * width_ + x];
      // CentreOf reads minX_, minZ_ and width_, so these must be set before this loop.
      const Vector3 c = CentreOf(z * width_ + x);
      platform::RaycastHit hit;
      // The ray runs from height 0.3 to -0.7, and the first solid thing it meets must be the
      // ground. Ground well above or below height 0 therefore gives no walkable cells.
      const bool ground = Physics::Raycast(c + Vector3(0, 0.3f, 0), Vector3::Down(), hit, 1.0f,
                                           Physics::kDefaultRaycastLayers, QueryTriggers::Ignore) &&
                          hit.gameObject && hit.gameObject->CompareTag("Ground");
      bool clear = ground;
      if (clear)
        for (const platform::Collider* other :
             Physics::OverlapSphere(c + Vector3(0, kBodyHeight, 0), kBodyClearance,
                                    Physics::kAllLayers, QueryTriggers::Ignore))
          if (Blocks(*other)) {
            clear = false;
            break;
          }
      cell.walkable = clear;
      // Looked up from above head height, for cells that can't be walked too. Only the first thing
      // met decides glassRoof, so a solid roof above a pane goes unnoticed.
      if (Physics::Raycast(c + Vector3(0, 2.2f, 0), Vector3::Up(), hit, kRoofReach,
                           Physics::kDefaultRaycastLayers, QueryTriggers::Ignore)) {
        cell.roof = true;
        cell.glassRoof = hit.gameObject && hit.gameObject->Layer() == kGlassLayer;
      }
    }
}

int NavGrid::CellAt(const Vector3& p) const {
  if (cells_.empty()) return -1;
  // Floor, not a plain cast: a cast turns -0.4 into 0 and would put a point just off the map into
  // its first column.
  const int x = static_cast<int>(std::floor((p.x - minX_) / kCell));
  const int z = static_cast<int>(std::floor((p.z - minZ_) / kCell));
  if (x < 0 || z < 0 || x >= width_ || z >= depth_) return -1;
  return z * width_ + x;
}

Vector3 NavGrid::CentreOf(int cell) const {
  // Cells are numbered row by row along x: with a width of 10, cell 23 is x 3, z 2. The map must
  // not be empty, or this divides by zero.
  const int x = cell % width_, z = cell / width_;
  return Vector3(minX_ + (static_cast<float>(x) + 0.5f) * kCell, 0,
                 minZ_ + (static_cast<float>(z) + 0.5f) * kCell);
}

bool NavGrid::Walkable(int x, int z) const {
  // The bounds come first, since an x equal to width_ would otherwise read the first cell of the
  // next row.
  return x >= 0 && z >= 0 && x < width_ && z < depth_ &&
         cells_[static_cast<size_t>(z) * width_ + x].walkable;
}

int NavGrid::NearestWalkable(const Vector3& p) const {
  const int start = CellAt(p);
  // A point on a walkable cell keeps it; otherwise all cells are scanned by straight distance,
  // without regard to walls between. The lower index wins a tie, and -1 means nothing is walkable.
  if (start >= 0 && cells_[static_cast<size_t>(start)].walkable) return start;
  int best = -1;
  float bestD = 0;
  for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
    if (!cells_[static_cast<size_t>(i)].walkable) continue;
    const Vector3 c = CentreOf(i);
    const float d = (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

bool NavGrid::StraightWalk(const Vector3& a, const Vector3& b) const {
  const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
  const int steps = std::max(1, static_cast<int>(length / (kCell * 0.4f)));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const int cell = CellAt(Vector3(a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t));
    if (cell < 0 || !cells_[static_cast<size_t>(cell)].walkable) return false;
  }
  return true;
}

std::vector<Vector3> NavGrid::Path(const Vector3& from, const Vector3& to) const {
  // An A* search over the cells, then a straightening pass. Either end may be off the map or in a
  // blocked cell, as both are moved to the nearest walkable one.
  const int start = NearestWalkable(from), goal = NearestWalkable(to);
  if (start < 0 || goal < 0) return {};
  const size_t n = cells_.size();
  // -1 marks a cell not reached yet; real costs, counted in cells, start at 0.
  std::vector<float> cost(n, -1);
  std::vector<int> came(n, -1);
  using Entry = std::pair<float, int>;  // (estimate, cell): ties go to the lower cell index
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const Vector3 g = CentreOf(goal);
  auto estimate = [&](int cell) {
    const Vector3 c = CentreOf(cell);
    const float dx = std::fabs(c.x - g.x) / kCell, dz = std::fabs(c.z - g.z) / kCell;
    // The cost over open ground: diagonals first, then straight. 5 cells by 2 gives 5 + 0.41 * 2,
    // about 5.83. It never exceeds the real cost, so the goal's first turn at the top is by a
    // shortest way.
    return std::max(dx, dz) + (kDiagonal - 1) * std::min(dx, dz);
  };
  cost[static_cast<size_t>(start)] = 0;
  open.push({estimate(start), start});
  int reached = -1;
  while (!open.empty()) {
    const auto [f, cell] = open.top();
    open.pop();
    if (cell == goal) {
      reached = goal;
      break;
    }
    const int cx = cell % width_, cz = cell / width_;
    const float here = cost[static_cast<size_t>(cell)];
    // The queue can't lower an entry, so a cell found cheaper is pushed again. Taking the estimate
    // off gives the cost at the time of the push; the small margin allows for rounding.
    if (f - estimate(cell) > here + 1e-4f) continue;  // a stale entry
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int nx = cx + dx, nz = cz + dz;
        if (!Walkable(nx, nz)) continue;
        // A diagonal needs both cells beside it free, or the body would clip the corner between
        // them.
        if (dx && dz && (!Walkable(cx + dx, cz) || !Walkable(cx, cz + dz))) continue;
        const int next = nz * width_ + nx;
        const float step = here + ((dx && dz) ? kDiagonal : 1.0f);
        float& known = cost[static_cast<size_t>(next)];
        if (known >= 0 && known <= step) continue;
        known = step;
        came[static_cast<size_t>(next)] = cell;
        open.push({step + estimate(next), next});
      }
  }
  if (reached < 0) return {};
  std::vector<Vector3> cellsOnPath;
  // The start's cost of 0 can't be bettered, so its came stays -1 and ends this walk back from the
  // goal.
  for (int c = reached; c >= 0; c = came[static_cast<size_t>(c)])
    cellsOnPath.push_back(CentreOf(c));
  std::reverse(cellsOnPath.begin(), cellsOnPath.end());
  // The exact end point is used only if it lies in the goal cell; a target inside something solid
  // is approached to the centre of the nearest walkable cell.
  cellsOnPath.back() = CellAt(to) == goal ? Vector3(to.x, 0, to.z) : cellsOnPath.back();
  // Straighten: from each kept point, jump to the farthest later one in a clear line.
  std::vector<Vector3> path;
  Vector3 at(from.x, 0, from.z);
  size_t i = 0;
  while (i < cellsOnPath.size()) {
    size_t far = i;
    // Tries the last cell first and stops at i + 1. If none is in a clear line, far stays i and
    // that next cell is taken untested, so the loop always moves on.
    for (size_t j = cellsOnPath.size(); j-- > i + 1;)
      if (StraightWalk(at, cellsOnPath[j])) {
        far = j;
        break;
      }
    path.push_back(cellsOnPath[far]);
    at = cellsOnPath[far];
    i = far + 1;
  }
  return path;
}

int NavGrid::Nearest(const Vector3& from, float reach,
                     const std::function<bool(int)>& wanted) const {
  // Dijkstra's search: cells leave the queue in order of walking cost, so the first one wanted is
  // the nearest on foot, not in a straight line. The start cell is asked about too, and -1 means
  // none was found within reach.
  const int start = NearestWalkable(from);
  if (start < 0) return -1;
  std::vector<float> cost(cells_.size(), -1);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  cost[static_cast<size_t>(start)] = 0;
  open.push({0, start});
  const float limit = reach / kCell;
  while (!open.empty()) {
    const auto [here, cell] = open.top();
    open.pop();
    if (here > cost[static_cast<size_t>(cell)] + 1e-4f) continue;
    if (wanted(cell)) return cell;
    const int cx = cell % width_, cz = cell / width_;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int nx = cx + dx, nz = cz + dz;
        if (!Walkable(nx, nz)) continue;
        if (dx && dz && (!Walkable(cx + dx, cz) || !Walkable(cx, cz + dz))) continue;
        const float step = here + ((dx && dz) ? kDiagonal : 1.0f);
        // Cells past the limit are never queued, which bounds the search. With a limit of 2, one
        // diagonal (1.41) passes, but a diagonal and a straight step (2.41) do not.
        if (step > limit) continue;
        const int next = nz * width_ + nx;
        float& known = cost[static_cast<size_t>(next)];
        if (known >= 0 && known <= step) continue;
        known = step;
        open.push({step, next});
      }
  }
  return -1;
}

}  // namespace barrage::bot
