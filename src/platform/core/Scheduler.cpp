// The Scheduler (Scheduler.h): delayed calls, repeating calls and routines, in due-time order.
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/Check.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/TimeEpsilon.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Delays written as float literals (0.04f) carry binary noise that would add up over hundreds of
// steps; a value that is exactly a float is taken as the decimal it was written as: rounded to
// seven significant digits ("%.7g"), read back as the nearest double. Both conversions are exact,
// so every build gets the same doubles; where the library has them, to_chars and from_chars do
// it without the cost of printf and strtod.
double DecimalOf(double d) {
  char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 7);
  double out = d;
  std::from_chars(buf, written.ptr, out);
  return out;
#else
  std::snprintf(buf, sizeof buf, "%.7g", d);
  return std::strtod(buf, nullptr);
#endif
}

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
  e = {f, DecimalOf(d)};
  return e.to;
}

}  // namespace

Scheduler::Scheduler(const World& world) : world_(world) {}

Scheduler::~Scheduler() = default;

double Scheduler::BaseTime() const {
  return inTimedPhase_ ? currentDue_ : world_.Now();
}

size_t Scheduler::PendingJobCount() const {
  return jobs_.size() - freeJobs_.size();
}

uint32_t Scheduler::AllocJob() {
  if (!freeJobs_.empty()) {
    const uint32_t slot = freeJobs_.back();
    freeJobs_.pop_back();
    return slot;
  }
  jobs_.emplace_back();
  return static_cast<uint32_t>(jobs_.size() - 1);
}

// Chains an invoke or repeat job into its owner's list.
void Scheduler::LinkJob(uint32_t slot) {
  Job& j = jobs_[slot];
  j.prevOfOwner = UINT32_MAX;
  j.nextOfOwner = j.owner->Core(CoreKey{}).firstJob;
  if (j.nextOfOwner != UINT32_MAX) jobs_[j.nextOfOwner].prevOfOwner = slot;
  j.owner->Core(CoreKey{}).firstJob = slot;
  j.linked = true;
}

void Scheduler::FreeJob(uint32_t slot) {
  Job& j = jobs_[slot];
  if (j.kind == Job::Kind::Free) return;
  if (j.linked) {
    if (j.prevOfOwner != UINT32_MAX)
      jobs_[j.prevOfOwner].nextOfOwner = j.nextOfOwner;
    else
      j.owner->Core(CoreKey{}).firstJob = j.nextOfOwner;
    if (j.nextOfOwner != UINT32_MAX) jobs_[j.nextOfOwner].prevOfOwner = j.prevOfOwner;
  }
  const uint32_t gen = j.generation + 1;
  j = Job{};
  j.generation = gen;
  freeJobs_.push_back(slot);
}

void Scheduler::PushTimed(double due, uint32_t slot) {
  timed_.push({due, nextSeq_++, slot, jobs_[slot].generation});
}

void Scheduler::Invoke(Component* owner, const std::string& name, double delay, double interval,
                       bool repeat) {
  const OperationInfo* op = owner->Info().FindOperation(name);
  if (!op || op->arg != ArgKind::None) {
    LogOnce("Invoke", owner->ClassName() + " has no operation '" + name + "' without an argument");
    return;
  }
  if (repeat && !(interval > 1e-5)) {
    LogOnce("InvokeRepeating",
            owner->ClassName() + "." + name + ": the interval must be above 0; called once");
    repeat = false;
  }
  const double base = BaseTime();
  const uint32_t slot = AllocJob();
  Job& j = jobs_[slot];
  j.kind = repeat ? Job::Kind::Repeat : Job::Kind::Invoke;
  j.owner = owner;
  j.name = name;
  j.op = op;
  j.firstDue = base + std::max(0.0, SnapDelay(delay));
  j.interval = repeat ? std::max(0.0, SnapDelay(interval)) : 0.0;
  LinkJob(slot);
  PushTimed(j.firstDue, slot);
}

void Scheduler::Cancel(Component* owner, const std::string& name) {
  // The call being run may cancel itself: the slot is freed, and its record says so.
  for (uint32_t slot = owner->Core().firstJob; slot != UINT32_MAX;) {
    Job& j = jobs_[slot];
    const uint32_t next = j.nextOfOwner;
    if (name.empty() || j.name == name) {
      j.cancelled = true;
      FreeJob(slot);
    }
    slot = next;
  }
}

bool Scheduler::HasInvoke(const Component* owner, const std::string& name) const {
  for (uint32_t slot = owner->Core().firstJob; slot != UINT32_MAX; slot = jobs_[slot].nextOfOwner) {
    const Job& j = jobs_[slot];
    if (!j.cancelled && (name.empty() || j.name == name)) return true;
  }
  return false;
}

Scheduler::RoutineRecord* Scheduler::FindRoutine(uint64_t id) const {
  const auto slot = static_cast<size_t>(id & 0xffffffffu);
  if (slot >= routines_.size() || !routines_[slot] || routines_[slot]->id != id) return nullptr;
  return routines_[slot].get();
}

// Unchains the record from its owner and frees its slot.
void Scheduler::ForgetRoutine(RoutineRecord& r) {
  const auto slot = static_cast<uint32_t>(r.id & 0xffffffffu);
  if (r.prevOfOwner != UINT32_MAX)
    routines_[r.prevOfOwner]->nextOfOwner = r.nextOfOwner;
  else
    r.owner->Core(CoreKey{}).firstRoutine = r.nextOfOwner;
  if (r.nextOfOwner != UINT32_MAX) routines_[r.nextOfOwner]->prevOfOwner = r.prevOfOwner;
  routines_[slot].reset();
  freeRoutines_.push_back(slot);
}

RoutineId Scheduler::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  uint32_t slot = 0;
  if (!freeRoutines_.empty()) {
    slot = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    slot = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = (nextRoutineSerial_++ << 32) | slot;
  rec->owner = owner;
  rec->top = routine.Release();
  rec->current = rec->top;
  rec->nextOfOwner = owner->Core().firstRoutine;
  if (rec->nextOfOwner != UINT32_MAX) routines_[rec->nextOfOwner]->prevOfOwner = slot;
  owner->Core(CoreKey{}).firstRoutine = slot;
  const double base = BaseTime();
  RoutineRecord& r = *rec;
  routines_[slot] = std::move(rec);
  const RoutineId id{r.id};
  ResumeRoutine(r, base);
  return id;
}

void Scheduler::StopRoutine(Component* owner, RoutineId id) {
  RoutineRecord* found = FindRoutine(id.value);
  if (!found || found->owner != owner) return;
  RoutineRecord& r = *found;
  r.stopped = true;
  if (r.running) return;  // the routine stopped itself: cleaned up once it suspends
  if (r.jobSlot != UINT32_MAX) FreeJob(r.jobSlot);
  r.top.destroy();
  ForgetRoutine(r);
}

void Scheduler::StopRoutines(Component* owner) {
  // In the order they were started (the chain holds the newest first).
  std::vector<uint64_t> ids;
  for (uint32_t slot = owner->Core().firstRoutine; slot != UINT32_MAX;
       slot = routines_[slot]->nextOfOwner)
    ids.push_back(routines_[slot]->id);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) StopRoutine(owner, RoutineId{*it});
}

void Scheduler::ResumeRoutine(RoutineRecord& r, double due) {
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
      const Routine::Handle child = p.child;
      p.child = {};
      r.current = child;
      h = child;
      h.resume();
      continue;
    }
    if (h.done() && h != r.top) {
      const Routine::Handle parent = p.parent;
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

void Scheduler::ScheduleRoutineWait(RoutineRecord& r) {
  auto& p = r.current.promise();
  switch (p.wait) {
    case WaitKind::Seconds:
      ScheduleRoutineAt(r, r.lastDue + std::max(0.0, SnapDelay(p.seconds)));
      break;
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

void Scheduler::ScheduleRoutineAt(RoutineRecord& r, double due) {
  const uint32_t slot = AllocJob();
  Job& j = jobs_[slot];
  j.kind = Job::Kind::Routine;
  j.owner = r.owner;
  j.routine = r.id;
  j.firstDue = due;
  r.jobSlot = slot;
  PushTimed(due, slot);
}

void Scheduler::RunTimedPhase(double gameTime) {
  inTimedPhase_ = true;
  // Routines that waited a frame, or for a condition that now holds, are due at this frame's time.
  std::vector<uint64_t> ready;
  ready.swap(frameWaiters_);
  std::vector<uint64_t> waiting;
  waiting.swap(untilWaiters_);
  for (const uint64_t id : waiting) {
    RoutineRecord* r = FindRoutine(id);
    if (!r) continue;
    auto& cond = r->current.promise().condition;
    if (!cond || cond())
      ready.push_back(id);
    else
      untilWaiters_.push_back(id);
  }
  for (const uint64_t id : ready) {
    if (RoutineRecord* r = FindRoutine(id)) ScheduleRoutineAt(*r, gameTime);
  }
  while (!timed_.empty() && TimeReached(gameTime, timed_.top().due)) {
    const TimedEntry e = timed_.top();
    timed_.pop();
    if (e.slot >= jobs_.size() || jobs_[e.slot].generation != e.generation) continue;
    if (jobs_[e.slot].kind == Job::Kind::Free || jobs_[e.slot].cancelled) continue;
    RunJob(e.slot, e.due);
  }
  inTimedPhase_ = false;
  currentDue_ = gameTime;
}

void Scheduler::RunJob(uint32_t slot, double due) {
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
      const Job& after = jobs_[slot];
      if (after.generation == gen && after.kind == Job::Kind::Repeat && !after.cancelled)
        PushTimed(after.firstDue + static_cast<double>(after.runs) * after.interval, slot);
      break;
    }
    case Job::Kind::Routine: {
      const uint64_t id = j.routine;
      FreeJob(slot);
      if (RoutineRecord* r = FindRoutine(id)) ResumeRoutine(*r, due);
      break;
    }
    case Job::Kind::Free:
      break;
  }
}

}  // namespace platform
