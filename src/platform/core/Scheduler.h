// The scheduler of a World: components' delayed calls, repeating calls and routines, run in
// due-time order in the frame's timed phase (World.h lists the phases).
//
// Due times are exact: a delayed call is due at request time + delay, the k-th run of a repeating
// call at start + delay + k * interval, a routine's wait of T at its previous due time + T. Every
// occurrence that fell due by the frame's time runs in that frame, earliest first. A request made
// from inside the timed phase counts from the due time of the call or routine that made it.
//
// Components reach it through their own Invoke, InvokeRepeating, StartCoroutine... (Component.h);
// the World runs the timed phase and cancels a component's work when it is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Component;
class World;
struct OperationInfo;

class Scheduler {
 public:
  // Reads `world`'s time for requests made outside the timed phase.
  explicit Scheduler(const World& world);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls `owner`'s operation `name` (no argument) after `delay` seconds; with `repeat`, again
  // every `interval` seconds until cancelled.
  void Invoke(Component* owner, const std::string& name, double delay, double interval,
              bool repeat);
  // Cancels `owner`'s pending calls of `name` (all when empty), even the one being run.
  void Cancel(Component* owner, const std::string& name);
  bool HasInvoke(const Component* owner, const std::string& name) const;
  RoutineId StartRoutine(Component* owner, Routine routine);
  void StopRoutine(Component* owner, RoutineId id);
  // Stops every routine of `owner`, in the order they were started.
  void StopRoutines(Component* owner);
  // Delayed, repeating and routine waits held now.
  size_t PendingJobCount() const;

  // The timed phase of a frame whose game time is `gameTime`.
  void RunTimedPhase(double gameTime);

 private:
  struct Job;
  struct TimedEntry;
  struct RoutineRecord;

  double BaseTime() const;
  void RunJob(uint32_t slot, double due);
  void ResumeRoutine(RoutineRecord& r, double due);
  void ScheduleRoutineWait(RoutineRecord& r);
  void ScheduleRoutineAt(RoutineRecord& r, double due);
  void PushTimed(double due, uint32_t slot);
  uint32_t AllocJob();
  void FreeJob(uint32_t slot);
  void LinkJob(uint32_t slot);
  RoutineRecord* FindRoutine(uint64_t id) const;
  void ForgetRoutine(RoutineRecord& r);

  struct Job {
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

  struct TimedEntry {
    double due = 0;
    uint64_t seq = 0;
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator>(const TimedEntry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };

  struct RoutineRecord {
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

  const World& world_;
  // Jobs live in slots; each component chains its delayed and repeating calls through the slots
  // and its routines through theirs (Component::Core: firstJob, firstRoutine), so the scheduler
  // finds an owner's work without a lookup.
  std::vector<Job> jobs_;
  std::vector<uint32_t> freeJobs_;
  std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<>> timed_;
  uint64_t nextSeq_ = 1;
  uint64_t nextRoutineSerial_ = 1;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;  // by slot, the low half of its id
  std::vector<uint32_t> freeRoutines_;
  std::vector<uint64_t> frameWaiters_, untilWaiters_;
  double currentDue_ = 0;  // due time of the call or routine running in the timed phase
  bool inTimedPhase_ = false;
};

}  // namespace platform
