// The slabs behind objects and components: freed blocks come back for their size class, and in
// the sanitizer build a stale pointer to a removed object or component is reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Sanitizers.h"
#include "platform/core/SlabPool.h"

namespace platform {
namespace {

class Counter : public Component {
 public:
  int count = 0;
  void Update() override { ++count; }
  static void Describe(ClassBuilder<Counter>& c) { c.Field("count", &Counter::count); }
};

// Freed blocks of one size class are handed out again, and only after every fresh block that
// `waiting` allocations take (in the sanitizer build, the queue that keeps stale pointers on
// poison) — never a block that is still in use.
TEST(SlabPool, FreedBlocksComeBackForTheirSizeClass) {
  constexpr std::size_t kSize = 200;
  constexpr int kBlocks = 600;
  std::vector<void*> first;
  for (int i = 0; i < kBlocks; ++i) first.push_back(SlabPool::Allocate(kSize));
  EXPECT_EQ(std::set<void*>(first.begin(), first.end()).size(), first.size())
      << "live blocks are distinct";
  for (void* b : first) SlabPool::Free(b, kSize);

  const std::set<void*> freed(first.begin(), first.end());
  std::vector<void*> second;
  int reused = 0;
  for (int i = 0; i < kBlocks; ++i) {
    second.push_back(SlabPool::Allocate(kSize));
    reused += freed.count(second.back()) ? 1 : 0;
  }
  EXPECT_EQ(std::set<void*>(second.begin(), second.end()).size(), second.size());
  if (kAddressSanitizer)
    EXPECT_GT(reused, 0) << "the queue hands blocks out once it is long enough";
  else
    EXPECT_EQ(reused, kBlocks) << "every freed block is used again before a fresh one";
  for (void* b : second) SlabPool::Free(b, kSize);
}

class SlabPoolSanitizer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAddressSanitizer)
      GTEST_SKIP() << "needs AddressSanitizer: the sanitizer build (make asan) runs it";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ClassRegistry::Register<Counter>("Counter");
  }
  void Frame() { world.RunFrame(1.0 / 60); }
  World world;
};

// The message AddressSanitizer gives for memory the slabs have poisoned.
constexpr const char* kReport = "AddressSanitizer: use-after-poison";

// Stale reads for the death tests. UndefinedBehaviorSanitizer's check of the dynamic type would
// stop them first (the freed block's first bytes hold the free list's link); these functions
// leave that check out, so what is seen is AddressSanitizer's own report of the poisoned block.
#if defined(__clang__)
#define BARRAGE_NO_TYPE_CHECK __attribute__((no_sanitize("vptr")))
#else
#define BARRAGE_NO_TYPE_CHECK
#endif
BARRAGE_NO_TYPE_CHECK int ReadCount(const Counter* counter) {
  return counter->count;
}
// Any byte of an object's storage (its members are private, and their inline accessors carry
// the type check).
uint8_t ReadByteOf(const GameObject* object, std::size_t offset) {
  return reinterpret_cast<const volatile uint8_t*>(object)[offset];
}

TEST_F(SlabPoolSanitizer, ReadingARemovedComponentIsReported) {
  GameObject* o = world.CreateObject("o");
  Counter* counter = o->AddComponent<Counter>();
  Frame();
  ASSERT_EQ(counter->count, 1);
  world.Destroy(o);
  Frame();  // the removal takes effect at the end of the frame
  EXPECT_DEATH({ [[maybe_unused]] volatile int stale = ReadCount(counter); }, kReport);
}

TEST_F(SlabPoolSanitizer, ReadingARemovedObjectIsReported) {
  GameObject* o = world.CreateObject("o");
  const std::size_t past = sizeof(GameObject) - 1;
  [[maybe_unused]] volatile uint8_t live = ReadByteOf(o, past);  // fine while it lives
  world.Destroy(o);
  Frame();
  EXPECT_DEATH({ [[maybe_unused]] volatile uint8_t stale = ReadByteOf(o, 8); }, kReport);
  EXPECT_DEATH({ [[maybe_unused]] volatile uint8_t stale = ReadByteOf(o, past); }, kReport);
}

TEST_F(SlabPoolSanitizer, StalePointerStaysPoisonedWhileOthersOfItsSizeAreCreated) {
  GameObject* holder = world.CreateObject("holder");
  Counter* removed = holder->AddComponent<Counter>();
  world.Destroy(removed);
  Frame();
  for (int i = 0; i < 50; ++i) world.CreateObject("other")->AddComponent<Counter>();
  Frame();
  EXPECT_DEATH({ [[maybe_unused]] volatile int stale = ReadCount(removed); }, kReport);
}

TEST_F(SlabPoolSanitizer, BytesPastTheSizeAskedForAreReported) {
  auto* block = static_cast<volatile uint8_t*>(SlabPool::Allocate(20));
  block[19] = 1;  // the last byte asked for is the caller's
  EXPECT_DEATH({ block[20] = 1; }, kReport);
  SlabPool::Free(const_cast<uint8_t*>(block), 20);
}

}  // namespace
}  // namespace platform
