// How a ray hit kept in a component field reads in the dump: where, facing where, how far, what.
// A hit is run-time state, so content cannot set one.
#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/physics/Physics.h"

namespace platform {

template <>
struct FieldCodec<RaycastHit> {
  static bool Load(const Json&, RaycastHit&, LoadContext& ctx) {
    ctx.Fail("a ray hit is run-time state");
    return false;
  }
  static Json Dump(const RaycastHit& v, const DumpContext& ctx) {
    return Json{{"point", FieldCodec<Vector3>::Dump(v.point, ctx)},
                {"normal", FieldCodec<Vector3>::Dump(v.normal, ctx)},
                {"distance", v.distance},
                {"gameObject", FieldCodec<Handle<GameObject>>::Dump(v.gameObject, ctx)}};
  }
  static void Remap(RaycastHit&, const CloneMap&) {}
};

}  // namespace platform
