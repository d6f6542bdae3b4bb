// The newest log lines kept for agents, by id and level.
#include "editor/shell/ZrvLogRingBuffer.h"

#include "testing/HeadlessOgre.h"

#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using Line = ZrvLogRingBuffer::Line;

namespace {

// Stands in for OGRE by calling the listener method directly, so most tests here need no running
// log. The skip flag is dropped; the test attached to OGRE's log checks it.
void logTo(ZrvLogRingBuffer& buffer, const std::string& text, Ogre::LogMessageLevel level = Ogre::LML_NORMAL) {
  bool skip = false;
  buffer.messageLogged(text, level, false, "test.log", skip);
}

// Reduced to ids, a whole selection compares in one expectation, and a wrong order fails as well
// as a wrong choice.
std::vector<std::uint64_t> idsOf(const std::vector<Line>& lines) {
  std::vector<std::uint64_t> ids;
  for (const Line& line : lines) ids.push_back(line.id);
  return ids;
}

}  // namespace

// Before the first message the newest id is 0, so asking after 0 selects nothing and the
// preallocated but unwritten slots are not read. The limit of 5 must not change that.
TEST(ZrvLogRingBuffer, emptyBufferHasLastIdZeroAndEmptySnapshots) {
  ZrvLogRingBuffer buffer;
  EXPECT_EQ(buffer.lastId(), 0u);
  EXPECT_TRUE(buffer.snapshot(0, 0, Ogre::LML_TRIVIAL).empty());
  EXPECT_TRUE(buffer.snapshot(0, 5, Ogre::LML_TRIVIAL).empty());
}

TEST(ZrvLogRingBuffer, keepsTheNewest2000LinesWhole) {
  ZrvLogRingBuffer buffer;
  const std::string longText(100000, 'x');
  for (int index = 1; index <= 2001; ++index) logTo(buffer, index == 2001 ? longText : "line " + std::to_string(index));
  EXPECT_EQ(buffer.lastId(), 2001u);
  const std::vector<Line> all = buffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
  ASSERT_EQ(all.size(), 2000u);
  EXPECT_EQ(all.front().id, 2u);
  EXPECT_EQ(all.front().text, "line 2");
  EXPECT_EQ(all.back().id, 2001u);
  EXPECT_EQ(all.back().text, longText);
  for (std::size_t index = 1; index < all.size(); ++index) ASSERT_EQ(all[index].id, all[index - 1].id + 1);
  EXPECT_TRUE(buffer.snapshot(buffer.lastId(), 0, Ogre::LML_TRIVIAL).empty());

  // Lines written over the long one, and over the short ones, read whole.
  for (int index = 2002; index <= 4001; ++index) logTo(buffer, index == 3000 ? longText : std::to_string(index));
  const std::vector<Line> again = buffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
  ASSERT_EQ(again.size(), 2000u);
  EXPECT_EQ(again.front().text, "2002");
  // The oldest line is 2002, so index 998 holds id 2002 + 998 = 3000, the long one.
  EXPECT_EQ(again[998].text, longText);
  EXPECT_EQ(again.back().text, "4001");
}

TEST(ZrvLogRingBuffer, snapshotSelectsByIdCountAndLevel) {
  ZrvLogRingBuffer buffer;
  // Ids 1-10 cycle through the four levels: 1 trivial, 2 normal, 3 warning, 4 critical, 5 trivial...
  for (int index = 0; index < 10; ++index) {
    logTo(buffer, "m" + std::to_string(index + 1), static_cast<Ogre::LogMessageLevel>(index % 4 + 1));
  }
  struct Case {
    std::uint64_t afterId;
    std::uint64_t maxCount;
    Ogre::LogMessageLevel minLevel;
    std::vector<std::uint64_t> ids;
  };
  // An `afterId` past the newest id must select nothing: 10 - 11 in unsigned arithmetic would wrap
  // to a huge count. The limit counts lines that passed the level filter, not lines looked at: for
  // at most 3 warnings the walk back from id 10 takes 8, 7 and 4, then stops before 3.
  const std::vector<Case> cases = {
      {0, 0, Ogre::LML_TRIVIAL, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, 3, Ogre::LML_TRIVIAL, {8, 9, 10}},
      {7, 0, Ogre::LML_TRIVIAL, {8, 9, 10}},
      {7, 2, Ogre::LML_TRIVIAL, {9, 10}},
      {10, 0, Ogre::LML_TRIVIAL, {}},
      {11, 0, Ogre::LML_TRIVIAL, {}},
      {~std::uint64_t{0}, 0, Ogre::LML_TRIVIAL, {}},
      {0, 0, Ogre::LML_WARNING, {3, 4, 7, 8}},
      {0, 3, Ogre::LML_WARNING, {4, 7, 8}},
      {0, 0, Ogre::LML_CRITICAL, {4, 8}},
      {4, 1, Ogre::LML_CRITICAL, {8}},
      {0, 100, Ogre::LML_NORMAL, {2, 3, 4, 6, 7, 8, 10}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(idsOf(buffer.snapshot(test.afterId, test.maxCount, test.minLevel)), test.ids)
        << "after " << test.afterId << ", at most " << test.maxCount << ", level " << test.minLevel;
  }
  // Checks that text and level travel with the id: m8 comes from index 7, and 7 % 4 + 1 = 4 is
  // critical; m10 comes from index 9, and 9 % 4 + 1 = 2 is normal.
  const std::vector<Line> newest = buffer.snapshot(0, 3, Ogre::LML_TRIVIAL);
  ASSERT_EQ(newest.size(), 3u);
  EXPECT_EQ(newest[0].text, "m8");
  EXPECT_EQ(newest[0].level, Ogre::LML_CRITICAL);
  EXPECT_EQ(newest[2].text, "m10");
  EXPECT_EQ(newest[2].level, Ogre::LML_NORMAL);
}

// After 4500 lines the ring holds ids 2501 to 4500 and the newest sits in slot 499. The walk back
// passes from slot 0 (id 4001) to slot 1999 (id 4000), so the warning 4000 is found only if the
// index wraps correctly. Warnings 1000 and 2000 are already overwritten.
TEST(ZrvLogRingBuffer, levelFilterWorksAcrossTheWrapOfTheRing) {
  ZrvLogRingBuffer buffer;
  for (int index = 1; index <= 4500; ++index) {
    logTo(buffer, std::to_string(index), index % 1000 == 0 ? Ogre::LML_WARNING : Ogre::LML_TRIVIAL);
  }
  EXPECT_EQ(idsOf(buffer.snapshot(0, 0, Ogre::LML_WARNING)), (std::vector<std::uint64_t>{3000, 4000}));
  // 501 lines follow id 3999, but the limit keeps the newest two.
  EXPECT_EQ(idsOf(buffer.snapshot(3999, 2, Ogre::LML_TRIVIAL)), (std::vector<std::uint64_t>{4499, 4500}));
}

TEST(ZrvLogRingBuffer, attachedToOgresLogItKeepsTrivialLinesAndLeavesTheSkipFlag) {
  Testing::HeadlessOgre ogre;
  Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog();
  ZrvLogRingBuffer buffer;
  // At a lower detail OGRE drops trivial messages before it calls its listeners.
  log->setLogDetail(Ogre::LL_BOREME);
  log->addListener(&buffer);
  const std::uint64_t before = buffer.lastId();
  log->logMessage("a trivial line", Ogre::LML_TRIVIAL);
  log->logMessage("a critical line", Ogre::LML_CRITICAL);
  // The log keeps a plain pointer to the listener, so the buffer must be detached before it is
  // destroyed.
  log->removeListener(&buffer);
  log->logMessage("not captured", Ogre::LML_CRITICAL);

  const std::vector<Line> lines = buffer.snapshot(before, 0, Ogre::LML_TRIVIAL);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "a trivial line");
  EXPECT_EQ(lines[0].level, Ogre::LML_TRIVIAL);
  EXPECT_EQ(lines[1].text, "a critical line");
  // OGRE's other listeners (here the test's recorder) still get each line.
  EXPECT_TRUE(ogre.log().contains("a trivial line"));

  // Both starting values are needed: with false alone, a listener that cleared the flag would go
  // unnoticed.
  for (const bool given : {false, true}) {
    bool skip = given;
    buffer.messageLogged("x", Ogre::LML_NORMAL, false, "test.log", skip);
    EXPECT_EQ(skip, given);
  }
}

TEST(ZrvLogRingBuffer, linesLoggedFromFourThreadsGetConsecutiveIdsAndSnapshotsStaySound) {
  ZrvLogRingBuffer buffer;
  constexpr int kThreads = 4;
  constexpr int kLines = 5000;
  // Holds the loggers and the reader at `start.wait()` until all of them exist, so that their work
  // overlaps.
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::thread> loggers;
  for (int thread = 0; thread < kThreads; ++thread) {
    loggers.emplace_back([&, thread] {
      start.wait();
      for (int index = 0; index < kLines; ++index) {
        logTo(buffer, "t" + std::to_string(thread) + " " + std::to_string(index));
      }
    });
  }
  std::atomic<bool> loggersDone{false};
  std::thread reader([&] {
    start.wait();
    while (!loggersDone) {
      const std::vector<Line> lines = buffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
      ASSERT_LE(lines.size(), ZrvLogRingBuffer::capacity);
      // A gap or a repeated id would mean that a snapshot had seen a half-finished write.
      for (std::size_t index = 1; index < lines.size(); ++index) ASSERT_EQ(lines[index].id, lines[index - 1].id + 1);
      for (const Line& line : lines) ASSERT_EQ(line.text.front(), 't');
    }
  });
  go.set_value();
  for (auto& thread : loggers) thread.join();
  // Set only after the loggers are joined, so the reader runs against them to the end; joining the
  // reader before this would block forever.
  loggersDone = true;
  reader.join();

  EXPECT_EQ(buffer.lastId(), static_cast<std::uint64_t>(kThreads * kLines));
  const std::vector<Line> lines = buffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
  ASSERT_EQ(lines.size(), ZrvLogRingBuffer::capacity);
  EXPECT_EQ(lines.back().id, static_cast<std::uint64_t>(kThreads * kLines));
  // Each thread's own lines keep their order.
  std::vector<int> lastSeen(kThreads, -1);
  for (const Line& line : lines) {
    // A text such as "t2 417" gives thread 2 and index 417; the fixed offsets hold because thread
    // numbers have one digit.
    const int thread = line.text[1] - '0';
    const int index = std::stoi(line.text.substr(3));
    EXPECT_GT(index, lastSeen[thread]) << line.text;
    lastSeen[thread] = index;
  }
}
