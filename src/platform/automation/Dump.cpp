// Writing the dump of the running game.
#include "platform/automation/Dump.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Paths.h"

#include <cmath>
#include <fstream>

#include "platform/content/Content.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

class WorldDumpContext final : public DumpContext {
 public:
  explicit WorldDumpContext(const World& world) : world_(world) {}
  Json ObjectReference(const GameObject* target) const override {
    if (!target) return nullptr;
    if (!target->IsTemplate()) return PathOf(target);
    // A template is named by the content name of its root, then the path inside it.
    const GameObject* root = target;
    std::string inner;
    while (root->Parent()) {
      inner = "/" + root->Name() + inner;
      root = root->Parent();
    }
    const std::string name = ResourceStore::NameOf(root);
    return Json{{"template", (name.empty() ? root->Name() : name) + inner}};
  }

 private:
  const World& world_;
};

// Angles in (-180, 180].
double WrapAngle(double a) {
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a + 0.0;  // no "-0" in the dump
}

Json Vec(const Vector3& v) {
  return Json::array({v.x, v.y, v.z});
}

Json DumpComponent(const Component& c, const DumpContext& ctx, Json& object) {
  Json entry = Json::object();
  const ClassInfo& info = c.Info();
  entry["type"] = info.name;
  entry["enabled"] = c.Enabled();
  Json fields = Json::object();
  for (const FieldInfo& f : info.fields) fields[f.name] = f.dump(c, ctx);
  // Screen elements surface their visible state on the object itself.
  if (info.name == "Text" && fields.contains("text")) object["text"] = fields["text"];
  if (info.name == "Image") {
    if (fields.contains("color")) object["color"] = fields["color"];
    if (fields.contains("fillAmount")) object["fill"] = fields["fillAmount"];
  }
  if (info.name == "Button" && fields.contains("interactable"))
    object["interactable"] = fields["interactable"];
  entry["fields"] = std::move(fields);
  return entry;
}

// Whether `lo .. lo + size` meets `0 .. extent` (a zero-sized span counts at its point).
bool MeetsSpan(float lo, float size, float extent) {
  return size > 0 ? lo < extent && lo + size > 0 : lo >= 0 && lo <= extent;
}

// The canvas whose drawing draws `o`, or nullptr: the top canvas above it, when every canvas on the
// way is enabled.
const Canvas* DrawingCanvas(const GameObject& o) {
  const Canvas* top = nullptr;
  for (const GameObject* p = &o; p; p = p->Parent())
    if (const Canvas* c = p->GetComponent<Canvas>()) {
      if (!c->Enabled()) return nullptr;
      top = c;
    }
  return top;
}

// A screen element's place in pixels and whether it is drawn this frame: shown in the hierarchy,
// under canvases that are enabled, and not wholly off the screen.
void DumpScreenPlace(const World& world, const GameObject& o, Json& entry) {
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt) return;
  const Canvas* canvas = DrawingCanvas(o);
  if (!canvas && !o.GetComponentInParent<Canvas>()) return;
  const Rect r = rt->ScreenRect();
  entry["screenRect"] = Json::array({r.x, r.y, r.width, r.height});
  entry["visible"] = canvas && o.ActiveInHierarchy() && canvas->gameObject()->ActiveInHierarchy() &&
                     MeetsSpan(r.x, r.width, static_cast<float>(world.ScreenWidth())) &&
                     MeetsSpan(r.y, r.height, static_cast<float>(world.ScreenHeight()));
}

void DumpObject(const World& world, const GameObject& o, const DumpContext& ctx, Json& out) {
  Json entry = Json::object();
  entry["path"] = PathOf(&o);
  entry["name"] = o.Name();
  entry["tag"] = o.Tag();
  entry["layer"] = o.Layer();
  entry["active"] = o.ActiveSelf();
  entry["activeInHierarchy"] = o.ActiveInHierarchy();
  entry["position"] = Vec(o.Position());
  const Vector3 e = o.EulerAngles();
  entry["euler"] = Json::array({WrapAngle(e.x), WrapAngle(e.y), WrapAngle(e.z)});
  entry["scale"] = Vec(o.LossyScale());
  DumpScreenPlace(world, o, entry);
  Json components = Json::array();
  for (const auto& c : o.Components()) components.push_back(DumpComponent(*c, ctx, entry));
  entry["components"] = std::move(components);
  out.push_back(std::move(entry));
  for (const GameObject* child : o.Children()) DumpObject(world, *child, ctx, out);
}

}  // namespace

Json DumpWorld(World& world) {
  const WorldDumpContext ctx(world);
  Json dump = Json::object();
  dump["time"] = world.ClockTime();
  dump["frame"] = world.FrameCount();
  dump["scene"] = world.SceneName();
  dump["gameTime"] = world.GameTime();
  dump["screen"] = Json::array({world.ScreenWidth(), world.ScreenHeight()});
  const Rect safe = SafeScreenRect(world);
  dump["safeArea"] = Json::array({safe.x, safe.y, safe.width, safe.height});

  Json prefs = Json::object();
  for (const auto& [key, value] : world.Prefs().Entries()) prefs[key] = value;
  dump["prefs"] = std::move(prefs);

  Json statics = Json::object();
  for (const ClassInfo* info : ClassRegistry::All())
    for (const StaticFieldInfo& s : info->statics) statics[info->name + "." + s.name] = s.dump(ctx);
  dump["statics"] = std::move(statics);

  Json objects = Json::array();
  for (const GameObject* root : world.Roots()) DumpObject(world, *root, ctx, objects);
  dump["objects"] = std::move(objects);

  Json events = Json::array();
  for (const EventRecord& e : EventsOf(world))
    events.push_back({{"time", e.time},
                      {"frame", e.frame},
                      {"kind", e.kind},
                      {"object", e.object.empty() ? Json(nullptr) : Json(e.object)},
                      {"name", e.name},
                      {"args", e.args}});
  dump["events"] = std::move(events);
  return dump;
}

bool WriteDump(World& world, const std::string& file, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Text that is not UTF-8 (a script's argument, a key from a damaged save) is written with
  // replacement characters instead of stopping the dump.
  if (out) out << DumpWorld(world).dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
  if (!out) {
    error = file + ": the dump cannot be written";
    return false;
  }
  return true;
}

}  // namespace platform
