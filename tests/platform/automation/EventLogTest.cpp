// The event log: kept only while an EventLog is made for the world, entries named by PATH.
#include <gtest/gtest.h>

#include "platform/automation/EventLog.h"
#include "platform/core/World.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Recording without a log is allowed and the entry is dropped; EventsOf then gives an empty list.
TEST(EventLog, AWorldKeepsNoEventsUntilALogIsMadeAndAfterItGoes) {
  World world;
  GameObject* a = world.CreateObject("a");
  RecordEvent(world, "sound", a, "before");
  EXPECT_TRUE(EventsOf(world).empty());
  {
    EventLog log(world);
    RecordEvent(world, "sound", a, "during");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].name, "during");
    // Compared by address: EventsOf hands out the log's own list, not a copy.
    EXPECT_EQ(&EventsOf(world), &log.Records());
  }
  // Leaving the block destroyed the log, which took itself off the world.
  EXPECT_EQ(world.EventLogOrNull(), nullptr);
  RecordEvent(world, "sound", a, "after");
  EXPECT_TRUE(EventsOf(world).empty());
}

TEST(EventLog, AnEntryHasTheGameTimeTheFrameThePathAndTheArguments) {
  World world;
  EventLog log(world);
  GameObject* a = world.CreateObject("a");
  world.CreateObject("b", a);
  // A sibling of the same name, so its path needs an index; counting from 0 makes it b[1].
  GameObject* second = world.CreateObject("b", a);
  // Frames count from 0, so the fourth one is frame 3, at 3/60 = 0.05 s.
  for (int i = 0; i < 4; ++i) world.RunFrameAt(i / 60.0);
  RecordEvent(world, "anim", second, "Fire", Json::array({true}));
  RecordEvent(world, "open", nullptr, "https://example.com/");
  ASSERT_EQ(log.Records().size(), 2u);
  const EventRecord& e = log.Records()[0];
  EXPECT_EQ(e.kind, "anim");
  EXPECT_EQ(e.object, "a/b[1]");
  EXPECT_EQ(e.name, "Fire");
  EXPECT_EQ(e.args, Json::array({true}));
  EXPECT_EQ(e.frame, 3);
  EXPECT_DOUBLE_EQ(e.time, 3 / 60.0);
  EXPECT_EQ(log.Records()[1].object, "") << "no object, no path";
  EXPECT_EQ(log.Records()[1].args, Json::array()) << "no arguments: an empty list";
}

}  // namespace
}  // namespace platform
