// Component: enabling, scheduling by name and routines, forwarded to its World.
#include "platform/core/Component.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

// Enabling changes are reported to the World, while named calls and routines go to its Scheduler
// with this component as their owner. Bind has to come first, because GetWorld and ClassName read
// the object and class that it stores. SendMessage works from that class description to find an
// operation, check its argument and run it.
Component::~Component() = default;

World& Component::GetWorld() const {
  return object_->GetWorld();
}

const std::string& Component::ClassName() const {
  return info_->name;
}

// The cast table belongs to the class, so components of one class share what As has found.
// Attached runs last, when an override can already use the object, the class and As.
void Component::Bind(CoreKey, GameObject* object, const ClassInfo* info) {
  object_ = object;
  info_ = info ? info : &ClassRegistry::OfComponent(*this);
  casts_ = &info_->casts;
  Attached();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Bind there is no World to tell, so only the flag changes.
  if (object_) GetWorld().OnEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->ActiveInHierarchy();
}

void Component::Invoke(const std::string& name, float delay) {
  // A removed component takes no new work, though cancelling still goes through.
  if (core_.removed) return;
  GetWorld().GetScheduler().Invoke(this, name, delay, 0, false);
}

void Component::InvokeRepeating(const std::string& name, float delay, float interval) {
  if (core_.removed) return;
  GetWorld().GetScheduler().Invoke(this, name, delay, interval, true);
}

void Component::CancelInvoke(const std::string& name) {
  GetWorld().GetScheduler().Cancel(this, name);
}

bool Component::IsInvoking(const std::string& name) const {
  return GetWorld().GetScheduler().HasInvoke(this, name);
}

RoutineId Component::StartCoroutine(Routine routine) {
  if (core_.removed) return {};
  return GetWorld().GetScheduler().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
  GetWorld().GetScheduler().StopRoutine(this, id);
}

void Component::StopAllCoroutines() {
  GetWorld().GetScheduler().StopRoutines(this);
}

bool SendMessage(GameObject* target, const std::string& name, const Value& arg) {
  if (!target || !target->ActiveInHierarchy()) return false;
  // Receivers may add or remove components: walk handles taken before the first call.
  std::vector<Handle<Component>> receivers;
  for (const auto& c : target->Components()) receivers.emplace_back(c.get());
  bool received = false;
  for (const Handle<Component>& h : receivers) {
    Component* c = h.Get();
    if (!c) continue;
    const OperationInfo* op = c->Info().FindOperation(name);
    if (!op) continue;
    const ArgKind given = KindOf(arg);
    // An Int also fits a Float operation, because ArgFromValue converts it: 3 arrives as 3.0f. A
    // Float for an Int is refused, since std::get<int32_t> would throw on it.
    const bool fits = op->arg == given || (op->arg == ArgKind::Float && given == ArgKind::Int);
    if (!fits) {
      LogOnce("SendMessage", c->ClassName() + "." + name + " takes " + ArgKindName(op->arg) +
                                 ", not " + ArgKindName(given));
      continue;
    }
    op->invoke(*c, arg);
    received = true;
  }
  return received;
}

}  // namespace platform
