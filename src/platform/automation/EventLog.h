// What left the game — a sound played, an animation state played, an address opened, an ad or
// game-service call — kept for the state dump.
//
// A world keeps no log unless a dump, a script or a test asks for one (an EventLog made for it):
// windowed play records nothing and computes no paths. RecordEvent is what engine code calls.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class GameObject;
class World;

struct EventRecord {
  double time = 0;
  int64_t frame = 0;
  std::string kind;
  std::string object;  // path of the object, or empty
  std::string name;
  nlohmann::json args;
};

class EventLog {
 public:
  // Keeps `world`'s events from now on, until the log goes (it must go before the world).
  explicit EventLog(World& world);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Add(const std::string& kind, const GameObject* object, const std::string& name,
           nlohmann::json args);
  const std::vector<EventRecord>& Records() const { return records_; }

 private:
  World& world_;
  std::vector<EventRecord> records_;
};

// Records an event in the world's log at the current game time; nothing when it keeps none.
void RecordEvent(World& world, const std::string& kind, const GameObject* object,
                 const std::string& name, nlohmann::json args = nlohmann::json::array());

// The world's records, empty when it keeps no log.
const std::vector<EventRecord>& EventsOf(const World& world);

}  // namespace platform
