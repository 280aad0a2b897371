// The World's timed phase: delayed calls, repeating calls and routines, in due-time order.
//
// Due times are exact: a delayed call is due at request time + delay, the k-th run of a repeating
// call at start + delay + k * interval, a routine's wait of T at its previous due time + T. Every
// occurrence that fell due by the frame's time runs in that frame, earliest first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/Check.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/SchedulerTypes.h"
#include "platform/core/TimeEpsilon.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Delays written as float literals (0.04f) carry binary noise that would add up over hundreds of
// steps; a value that is exactly a float is taken as the decimal it was written as.
double SnapDelay(double d) {
  const auto f = static_cast<float>(d);
  if (static_cast<double>(f) != d || !std::isfinite(d)) return d;
  // A game uses a handful of delays again and again: remember the last conversions.
  struct Entry {
    float from = std::numeric_limits<float>::quiet_NaN();
    double to = 0;
  };
  static std::array<Entry, 64> recent;
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  Entry& e = recent[(bits ^ (bits >> 13)) % recent.size()];
  if (e.from == f) return e.to;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", d);
  e = {f, std::strtod(buf, nullptr)};
  return e.to;
}

template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  const auto it = std::find(v.begin(), v.end(), value);
  if (it != v.end()) {
    *it = v.back();
    v.pop_back();
  }
}
}  // namespace

size_t World::PendingJobCount() const { return jobs_.size() - freeJobs_.size(); }

uint32_t World::AllocJob() {
  if (!freeJobs_.empty()) {
    const uint32_t slot = freeJobs_.back();
    freeJobs_.pop_back();
    return slot;
  }
  jobs_.emplace_back();
  return static_cast<uint32_t>(jobs_.size() - 1);
}

void World::FreeJob(uint32_t slot) {
  Job& j = jobs_[slot];
  if (j.kind == Job::Kind::Free) return;
  if (j.owner) {
    auto it = jobsByOwner_.find(j.owner);
    if (it != jobsByOwner_.end()) {
      EraseValue(it->second, slot);
      if (it->second.empty()) jobsByOwner_.erase(it);
    }
  }
  const uint32_t gen = j.generation + 1;
  j = Job{};
  j.generation = gen;
  freeJobs_.push_back(slot);
}

void World::PushTimed(double due, uint32_t slot) {
  timed_.push({due, nextSeq_++, slot, jobs_[slot].generation});
}

void World::ScheduleInvoke(Component* owner, const std::string& name, double delay, double interval,
                           bool repeat) {
  const OperationInfo* op = owner->Info().FindOperation(name);
  if (!op || op->arg != ArgKind::None) {
    LogOnce("Invoke", owner->ClassName() + " has no operation '" + name + "' without an argument");
    return;
  }
  if (repeat && !(interval > 1e-5)) {
    LogOnce("InvokeRepeating", owner->ClassName() + "." + name + ": the interval must be above 0; called once");
    repeat = false;
  }
  const double base = inTimedPhase_ ? currentDue_ : Now();
  const uint32_t slot = AllocJob();
  Job& j = jobs_[slot];
  j.kind = repeat ? Job::Kind::Repeat : Job::Kind::Invoke;
  j.owner = owner;
  j.name = name;
  j.op = op;
  j.firstDue = base + std::max(0.0, SnapDelay(delay));
  j.interval = repeat ? std::max(0.0, SnapDelay(interval)) : 0.0;
  jobsByOwner_[owner].push_back(slot);
  PushTimed(j.firstDue, slot);
}

void World::CancelInvokes(Component* owner, const std::string& name) {
  const auto it = jobsByOwner_.find(owner);
  if (it == jobsByOwner_.end()) return;
  const std::vector<uint32_t> slots = it->second;
  for (const uint32_t slot : slots) {
    Job& j = jobs_[slot];
    if (j.kind == Job::Kind::Routine) continue;
    if (!name.empty() && j.name != name) continue;
    j.cancelled = true;
    FreeJob(slot);
  }
}

bool World::HasInvoke(const Component* owner, const std::string& name) const {
  const auto it = jobsByOwner_.find(owner);
  if (it == jobsByOwner_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](uint32_t slot) {
    const Job& j = jobs_[slot];
    return j.kind != Job::Kind::Routine && !j.cancelled && (name.empty() || j.name == name);
  });
}

RoutineId World::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextRoutineId_++;
  rec->owner = owner;
  rec->top = routine.Release();
  rec->current = rec->top;
  const double base = inTimedPhase_ ? currentDue_ : Now();
  RoutineRecord& r = *rec;
  routines_[r.id] = std::move(rec);
  routinesByOwner_[owner].push_back(r.id);
  const RoutineId id{r.id};
  ResumeRoutine(r, base);
  return id;
}

void World::StopRoutine(Component* owner, RoutineId id) {
  const auto it = routines_.find(id.value);
  if (it == routines_.end() || it->second->owner != owner) return;
  RoutineRecord& r = *it->second;
  r.stopped = true;
  if (r.running) return;  // the routine stopped itself: cleaned up once it suspends
  if (r.jobSlot != UINT32_MAX) FreeJob(r.jobSlot);
  r.top.destroy();
  auto owned = routinesByOwner_.find(owner);
  if (owned != routinesByOwner_.end()) {
    EraseValue(owned->second, id.value);
    if (owned->second.empty()) routinesByOwner_.erase(owned);
  }
  routines_.erase(it);
}

void World::StopRoutines(Component* owner) {
  const auto it = routinesByOwner_.find(owner);
  if (it == routinesByOwner_.end()) return;
  const std::vector<uint64_t> ids = it->second;
  for (const uint64_t id : ids) StopRoutine(owner, RoutineId{id});
}

void World::ResumeRoutine(RoutineRecord& r, double due) {
  const uint64_t id = r.id;
  const double savedDue = currentDue_;
  const bool savedPhase = inTimedPhase_;
  currentDue_ = due;
  inTimedPhase_ = true;  // routines started from inside take this due time as their base
  r.lastDue = due;
  r.running = true;
  r.jobSlot = UINT32_MAX;
  Routine::Handle h = r.current;
  h.resume();
  // Descend into routines being awaited; climb back out of those that ended.
  for (;;) {
    if (r.stopped) break;
    auto& p = h.promise();
    if (!h.done() && p.child) {
      Routine::Handle child = p.child;
      p.child = {};
      r.current = child;
      h = child;
      h.resume();
      continue;
    }
    if (h.done() && h != r.top) {
      Routine::Handle parent = p.parent;
      r.current = parent;
      h = parent;
      h.resume();
      continue;
    }
    break;
  }
  currentDue_ = savedDue;
  inTimedPhase_ = savedPhase;
  r.running = false;
  if (r.stopped || r.top.done()) {
    r.stopped = true;
    StopRoutine(r.owner, RoutineId{id});
    return;
  }
  ScheduleRoutineWait(r);
}

void World::ScheduleRoutineWait(RoutineRecord& r) {
  auto& p = r.current.promise();
  switch (p.wait) {
    case WaitKind::Seconds: {
      const uint32_t slot = AllocJob();
      Job& j = jobs_[slot];
      j.kind = Job::Kind::Routine;
      j.owner = r.owner;
      j.routine = r.id;
      j.firstDue = r.lastDue + std::max(0.0, SnapDelay(p.seconds));
      jobsByOwner_[r.owner].push_back(slot);
      r.jobSlot = slot;
      PushTimed(j.firstDue, slot);
      break;
    }
    case WaitKind::Frame:
      frameWaiters_.push_back(r.id);
      break;
    case WaitKind::Until:
      untilWaiters_.push_back(r.id);
      break;
    case WaitKind::None:
      BARRAGE_CHECK(false, "a routine of " + r.owner->ClassName() +
                               " suspended without a wait: it may await only WaitForSeconds, "
                               "NextFrame, WaitUntil or another Routine");
      break;
  }
}

void World::RunTimedPhase() {
  inTimedPhase_ = true;
  // Routines that waited a frame, or for a condition that now holds, are due at this frame's time.
  std::vector<uint64_t> ready;
  ready.swap(frameWaiters_);
  std::vector<uint64_t> waiting;
  waiting.swap(untilWaiters_);
  for (const uint64_t id : waiting) {
    const auto it = routines_.find(id);
    if (it == routines_.end()) continue;
    auto& cond = it->second->current.promise().condition;
    if (!cond || cond()) ready.push_back(id);
    else untilWaiters_.push_back(id);
  }
  for (const uint64_t id : ready) {
    const auto it = routines_.find(id);
    if (it == routines_.end()) continue;
    const uint32_t slot = AllocJob();
    Job& j = jobs_[slot];
    j.kind = Job::Kind::Routine;
    j.owner = it->second->owner;
    j.routine = id;
    j.firstDue = gameTime_;
    jobsByOwner_[j.owner].push_back(slot);
    it->second->jobSlot = slot;
    PushTimed(gameTime_, slot);
  }
  while (!timed_.empty() && TimeReached(gameTime_, timed_.top().due)) {
    const TimedEntry e = timed_.top();
    timed_.pop();
    if (e.slot >= jobs_.size() || jobs_[e.slot].generation != e.generation) continue;
    if (jobs_[e.slot].kind == Job::Kind::Free || jobs_[e.slot].cancelled) continue;
    RunJob(e.slot, e.due);
  }
  inTimedPhase_ = false;
  currentDue_ = gameTime_;
}

void World::RunJob(uint32_t slot, double due) {
  currentDue_ = due;
  Job& j = jobs_[slot];
  switch (j.kind) {
    case Job::Kind::Invoke: {
      Component* owner = j.owner;
      const OperationInfo* op = j.op;
      FreeJob(slot);
      op->invoke(*owner, Value{});
      break;
    }
    case Job::Kind::Repeat: {
      Component* owner = j.owner;
      const OperationInfo* op = j.op;
      const uint32_t gen = j.generation;
      ++j.runs;
      op->invoke(*owner, Value{});
      // The call may have cancelled itself (the slot is then free or reused).
      Job& after = jobs_[slot];
      if (after.generation == gen && after.kind == Job::Kind::Repeat && !after.cancelled)
        PushTimed(after.firstDue + static_cast<double>(after.runs) * after.interval, slot);
      break;
    }
    case Job::Kind::Routine: {
      const uint64_t id = j.routine;
      FreeJob(slot);
      const auto it = routines_.find(id);
      if (it != routines_.end()) ResumeRoutine(*it->second, due);
      break;
    }
    case Job::Kind::Free:
      break;
  }
}

}  // namespace platform
