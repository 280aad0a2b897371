// Exact ray hits and distances for the collider shapes. Boxes, spheres and capsules are solved in
// closed form (so a face 200 units away reads 200, not 199.9998); convex hulls and triangle meshes
// go through Bullet's own ray test and GJK.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/PhysicsInternal.h"

namespace platform::phys::geom {
namespace {

constexpr btScalar kBig = std::numeric_limits<btScalar>::max();

// Slab test in the box's own axes: the ray is inside the box between its latest entry and its
// earliest exit over the three axes. From (-5, 0, 0) along +x with half size 1, x gives 4 and 6,
// so the hit is at 4 with normal (-1, 0, 0).
bool RayBox(const btVector3& half, const btVector3& o, const btVector3& d, btScalar maxT,
            btScalar& t, btVector3& n) {
  btScalar enter = -kBig, exit = kBig;
  int enterAxis = -1;
  btScalar enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses altogether or is not limited by them;
    // dividing by the tiny component is avoided.
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (std::fabs(o[i]) > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - o[i]) / d[i];
    btScalar t2 = (half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      enterAxis = i;
      // Moving in the positive direction, the ray enters through the negative face, so the normal
      // has the opposite sign to the direction.
      enterSign = d[i] > 0 ? -1 : 1;
    }
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  // A negative entry means the ray starts inside the box or has it behind, and neither counts as a
  // hit.
  if (enterAxis < 0 || enter < 0 || enter > maxT) return false;
  t = enter;
  n = btVector3(0, 0, 0);
  n[enterAxis] = enterSign;
  return true;
}

// Expects d to be unit length, which drops the quadratic's leading factor. For r = 1 from (-5, 0,
// 0) along +x: b = -5, c = 24, disc = 1, and the hit is at 4.
bool RaySphere(btScalar r, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
               btVector3& n) {
  const btScalar b = o.dot(d);
  const btScalar c = o.length2() - r * r;
  if (c < 0) return false;  // starts inside
  const btScalar disc = b * b - c;
  if (disc < 0) return false;
  const btScalar hit = -b - std::sqrt(disc);
  if (hit < 0 || hit > maxT) return false;
  t = hit;
  n = (o + d * hit) / r;
  return true;
}

btVector3 Perp(btVector3 v, int axis) {
  v[axis] = 0;
  return v;
}

// Takes the nearest of the hits on the cylindrical side and the two end spheres. n may be written
// even when the result is false, so read it only on success.
bool RayCapsule(btScalar r, btScalar hs, int axis, const btVector3& o, const btVector3& d,
                btScalar maxT, btScalar& t, btVector3& n) {
  btScalar best = kBig;
  const btVector3 po = Perp(o, axis), pd = Perp(d, axis);
  const btScalar a = pd.length2();
  // A ray along the axis cannot cross the side, and a would be too small to divide by; only the
  // ends are tried then.
  if (a > btScalar(1e-12)) {
    const btScalar b = po.dot(pd);
    const btScalar c = po.length2() - r * r;
    const btScalar disc = b * b - a * c;
    if (disc >= 0) {
      const btScalar hit = (-b - std::sqrt(disc)) / a;
      const btScalar along = o[axis] + d[axis] * hit;
      // The side test treats the cylinder as endless, so a hit beyond the straight part is dropped
      // and left to the end spheres.
      if (hit >= 0 && std::fabs(along) <= hs) {
        best = hit;
        n = Perp(o + d * hit, axis) / r;
      }
    }
  }
  for (const btScalar end : {hs, -hs}) {
    btVector3 c(0, 0, 0);
    c[axis] = end;
    btScalar hit = 0;
    btVector3 normal;
    if (RaySphere(r, o - c, d, maxT, hit, normal) && hit < best) {
      best = hit;
      n = normal;
    }
  }
  if (best > maxT) return false;
  t = best;
  return true;
}

// Closest point on triangle abc to p.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
  // Rules out corners and edges one after another, and only then treats p as lying over the face.
  // The early returns must come before the final division, which relies on p projecting inside the
  // triangle.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  // For a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) and p (0.5, -1, 0): d1 = 0.5, d3 = -0.5 and vc = -1,
  // so the answer is halfway along ab, at (0.5, 0, 0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Scales the areas into weights that sum to one; the weight of a is implied by starting from a.
  const btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Compares squared distances, leaving one square root for Distance. The point must be set
// beforehand in the mesh's own axes, and best2 stays at kBig if no triangle is visited.
struct NearestTriangle : btTriangleCallback {
  btVector3 p;
  btScalar best2 = kBig;
  void processTriangle(btVector3* tri, int, int) override {
    best2 = std::min(best2, (ClosestOnTriangle(p, tri[0], tri[1], tri[2]) - p).length2());
  }
};

// rayTestSingle needs a collision object to go with the shape. One shared object serves every mesh
// ray and has its transform overwritten each time, so such calls must not run at once.
btCollisionObject& ScratchObject() {
  static btCollisionObject object;
  return object;
}

}  // namespace

// The clamp holds the result between the ends: for a segment from 0 to 2 on x and p (3, 1, 0), s
// is 1.5, cut to 1, giving b. A segment of almost no length returns a.
btVector3 ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  if (len2 < btScalar(1e-12)) return a;
  const btScalar s = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
  return a + ab * s;
}

// Closed-form shapes are solved in local axes; the transform has no scale, so t is the same in the
// world. worldNormal matters only to them, as a mesh hit always returns a world normal.
bool RayShape(const ShapeDims& s, const btCollisionShape* shape, const btTransform& world,
              const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, btVector3& n,
              bool worldNormal) {
  const btMatrix3x3& basis = world.getBasis();
  const btVector3 lo = world.invXform(o);
  // For a pure rotation the transpose is the inverse, so this turns the direction into local axes
  // without changing its length.
  const btVector3 ld = basis.transpose() * d;
  btVector3 ln;
  bool hit = false;
  switch (s.kind) {
    case Collider::Shape::Box:
      hit = RayBox(s.half, lo, ld, maxT, t, ln);
      break;
    case Collider::Shape::Sphere:
      hit = RaySphere(s.radius, lo, ld, maxT, t, ln);
      break;
    case Collider::Shape::Capsule:
    case Collider::Shape::Controller:
      hit = RayCapsule(s.radius, s.halfSegment, s.axis, lo, ld, maxT, t, ln);
      break;
    case Collider::Shape::Mesh: {
      const btVector3 to = o + d * maxT;
      btCollisionWorld::ClosestRayResultCallback cb(o, to);
      cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
      btCollisionObject& scratch = ScratchObject();
      scratch.setWorldTransform(world);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), o),
                                      btTransform(btQuaternion::getIdentity(), to), &scratch, shape,
                                      world, cb);
      if (!cb.hasHit()) return false;
      // Bullet reports a fraction of the segment: 0.25 with maxT 200 is a distance of 50.
      t = cb.m_closestHitFraction * maxT;
      n = cb.m_hitNormalWorld.normalized();
      if (n.dot(d) > 0) n = -n;
      return true;
    }
  }
  if (!hit) return false;
  n = worldNormal ? (basis * ln).normalized() : ln;
  return true;
}

// Signed for boxes, spheres, capsules and convex hulls, with negative values inside; triangle
// meshes have no inside and give a plain distance. Only they use `within`.
btScalar Distance(const ShapeDims& s, const btCollisionShape* shape, const btTransform& world,
                  const btVector3& p, btScalar within) {
  const btVector3 lp = world.invXform(p);
  switch (s.kind) {
    case Collider::Shape::Box: {
      const btVector3 q(std::fabs(lp.x()) - s.half.x(), std::fabs(lp.y()) - s.half.y(),
                        std::fabs(lp.z()) - s.half.z());
      const btVector3 outside(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)),
                              std::max(q.z(), btScalar(0)));
      // One of the two terms is always zero. With half size 1, a point at x = 3 gives 2, and one
      // at x = 0.5 gives -0.5, the depth below the nearest face.
      return outside.length() + std::min(std::max(q.x(), std::max(q.y(), q.z())), btScalar(0));
    }
    case Collider::Shape::Sphere:
      return lp.length() - s.radius;
    case Collider::Shape::Capsule:
    case Collider::Shape::Controller: {
      btVector3 a(0, 0, 0), b(0, 0, 0);
      a[s.axis] = -s.halfSegment;
      b[s.axis] = s.halfSegment;
      return (lp - ClosestOnSegment(a, b, lp)).length() - s.radius;
    }
    case Collider::Shape::Mesh:
      break;
  }
  // The query is a sphere of radius zero, in other words the point itself, so it stays in world
  // space.
  if (!s.triangles) {
    btGjkEpaSolver2::sResults results;
    return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), world,
                                           results);
  }
  NearestTriangle nearest;
  nearest.p = lp;
  const btVector3 reach(within, within, within);
  // Only triangles near a box reaching `within` each way are visited. One in a corner of that box
  // may lie farther off than `within`, so callers must still compare; kBig means none was found.
  static_cast<const btConcaveShape*>(shape)->processAllTriangles(&nearest, lp - reach, lp + reach);
  return nearest.best2 == kBig ? kBig : std::sqrt(nearest.best2);
}

}  // namespace platform::phys::geom
