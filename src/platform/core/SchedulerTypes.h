// Private records of the World's scheduler (delayed calls, repeating calls, routines).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace platform {

struct OperationInfo;

struct World::Job {
  enum class Kind { Free, Invoke, Repeat, Routine };
  Kind kind = Kind::Free;
  uint32_t generation = 1;
  Component* owner = nullptr;  // valid while the job lives: removal cancels the owner's jobs
  std::string name;
  const OperationInfo* op = nullptr;
  double firstDue = 0;
  double interval = 0;
  int64_t runs = 0;
  uint64_t routine = 0;
  bool cancelled = false;
  // The owner's other delayed and repeating calls (a routine's wait is reached from its record).
  uint32_t prevOfOwner = UINT32_MAX, nextOfOwner = UINT32_MAX;
  bool linked = false;
};

struct World::TimedEntry {
  double due = 0;
  uint64_t seq = 0;
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool operator>(const TimedEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

struct World::RoutineRecord {
  uint64_t id = 0;
  Component* owner = nullptr;
  Routine::Handle top;      // owned: destroyed with the record
  Routine::Handle current;  // the innermost routine being awaited
  double lastDue = 0;
  uint32_t jobSlot = UINT32_MAX;  // the timed wait, if any
  bool running = false;
  bool stopped = false;
  uint32_t prevOfOwner = UINT32_MAX, nextOfOwner = UINT32_MAX;  // the owner's other routines
};

}  // namespace platform
