// Building screens for the widget tests: canvases and elements in code or from content JSON, and
// a component that writes down every pointer event it receives.
#pragma once

#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace platform::uitest {

// Every pointer callback of every Recorder, in order, as "Name:kind#id@x,y".
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public DragHandler,
                 public PointerClickHandler {
 public:
  void Note(const char* kind, const PointerEventData& e) {
    Journal().push_back(gameObject()->Name() + ":" + kind + "#" + std::to_string(e.pointerId) +
                        "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                        std::to_string(static_cast<int>(e.position.y)));
  }
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
};

// Puts a Recorder on `o` (registering the class the first time).
inline Recorder* AddRecorder(GameObject* o) {
  ClassRegistry::Register<Recorder>("Recorder");
  return o->AddComponent<Recorder>();
}

// A screen canvas on a root object.
inline GameObject* MakeCanvas(World& world, const std::string& name,
                              Vector2 reference = {1000, 500}, float match = 0) {
  GameObject* o = world.CreateObject(name);
  o->AddComponent<RectTransform>();
  Canvas* c = o->AddComponent<Canvas>();
  c->referenceResolution = reference;
  c->match = match;
  c->PlaceOnScreen();
  return o;
}

struct ElementSpec {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 size{100, 100};
  Vector2 position{0, 0};
};

inline GameObject* MakeElement(GameObject* parent, const std::string& name, const ElementSpec& s) {
  GameObject* o = parent->GetWorld().CreateObject(name, parent);
  RectTransform* rt = o->AddComponent<RectTransform>();
  rt->SetAnchorMin(s.anchorMin);
  rt->SetAnchorMax(s.anchorMax);
  rt->SetPivot(s.pivot);
  rt->SetSizeDelta(s.size);
  rt->SetAnchoredPosition(s.position);
  return o;
}

// An element with an image that takes presses, placed by its lower-left corner and size in the
// parent's units (the parent's pivot at its centre).
inline GameObject* MakePanel(GameObject* parent, const std::string& name, Vector2 center,
                             Vector2 size, bool record = true) {
  GameObject* o =
      MakeElement(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, center});
  o->AddComponent<Image>();
  if (record) AddRecorder(o);
  return o;
}

// Builds root objects from content JSON as a scene file would, and runs their creation steps.
// Returns the load error, or "" (the roots are appended to `roots`).
inline std::string BuildFromJson(World& world, const std::string& objectsJson,
                                 std::vector<GameObject*>* roots = nullptr) {
  const Json list = Json::parse(objectsJson);
  LoadContext ctx("test.json");
  ObjectBuilder builder(world, ctx, false);
  std::vector<GameObject*> built;
  world.BeginBuild();
  {
    const auto step = ctx.At("objects");
    for (size_t i = 0; i < list.size(); ++i) {
      const auto item = ctx.At(i);
      GameObject* o = builder.Build(list[i], nullptr);
      if (!o) break;
      built.push_back(o);
    }
  }
  const bool ok = !ctx.Failed() && builder.ResolveReferences(built);
  world.EndBuild();
  if (!ok) {
    world.ClearScene();
    return ctx.Error();
  }
  for (GameObject* r : built) world.AwakenTree(r);
  if (roots) roots->insert(roots->end(), built.begin(), built.end());
  return "";
}

inline void Queue(World& world, InputEvent::Kind kind, float x, float y, int id = 0) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.pointerId = id;
  world.QueueInput(e);
}
inline void Down(World& w, float x, float y, int id = 0) {
  Queue(w, InputEvent::Kind::PointerDown, x, y, id);
}
inline void Move(World& w, float x, float y, int id = 0) {
  Queue(w, InputEvent::Kind::PointerMove, x, y, id);
}
inline void Up(World& w, float x, float y, int id = 0) {
  Queue(w, InputEvent::Kind::PointerUp, x, y, id);
}

}  // namespace platform::uitest
