// The event log kept for the state dump.
#include "platform/automation/EventLog.h"

#include "platform/automation/Paths.h"
#include "platform/core/Check.h"
#include "platform/core/World.h"

namespace platform {

// Registers itself with the world, so RecordEvent finds it from then on. The check comes first, so
// a second log cannot displace one still in use.
EventLog::EventLog(World& world) : world_(world) {
  BARRAGE_CHECK(world.EventLogOrNull() == nullptr, "a world keeps one event log at a time");
  world.SetEventLog(this);
}

EventLog::~EventLog() {
  // Clearing the pointer turns RecordEvent back into a no-op and lets a later log pass the
  // constructor's check.
  world_.SetEventLog(nullptr);
}

void EventLog::Add(const std::string& kind, const GameObject* object, const std::string& name,
                   nlohmann::json args) {
  // The path is worked out now and kept as text, so the record outlives the object.
  records_.push_back(
      {world_.Now(), world_.FrameCount(), kind, PathOf(object), name, std::move(args)});
}

void RecordEvent(World& world, const std::string& kind, const GameObject* object,
                 const std::string& name, nlohmann::json args) {
  if (EventLog* log = world.EventLogOrNull()) log->Add(kind, object, name, std::move(args));
}

const std::vector<EventRecord>& EventsOf(const World& world) {
  static const std::vector<EventRecord> kNone;
  const EventLog* log = world.EventLogOrNull();
  return log ? log->Records() : kNone;
}

}  // namespace platform
