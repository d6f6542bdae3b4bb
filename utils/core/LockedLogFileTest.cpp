/*
 * Checks writeLogFileUnderLock with a real OGRE log manager. One test logs from many threads and
 * reads the file back; the other gives the function cases it must decline.
 */
#include "utils/core/LockedLogFile.h"

#include "testing/TempDir.h"

#include <OgreLogManager.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;

// Threads that log at once, as OGRE's work queue does while the main thread
// reports a failure, lose no line and mix none; what was written before
// stays, and the log keeps its level.
TEST(LockedLogFile, linesFromManyThreadsAtOnceAllArriveWholeAfterWhatWasThere) {
  Testing::TempDir folder;
  const std::string file = (folder / "ogre.log").string();
  Ogre::LogManager logs;
  logs.createLog(file, true, false, false)->setLogDetail(Ogre::LL_NORMAL);
  logs.logMessage("before the lock");
  writeLogFileUnderLock(file);
  ASSERT_NE(logs.getDefaultLog(), nullptr);
  EXPECT_EQ(logs.getDefaultLog()->getName(), file);
  EXPECT_EQ(logs.getDefaultLog()->getLogDetail(), Ogre::LL_NORMAL);
  // At normal detail OGRE drops trivial messages, so this line shows that the level works in the
  // new log and is not just reported by it.
  logs.logMessage("too fine to keep", Ogre::LML_TRIVIAL);

  // 8 threads of 2000 lines make 16000 lines, each with its own text, so a count of one means
  // neither lost nor doubled.
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&logs, t] {
      for (int i = 0; i < kLines; ++i) {
        logs.logMessage("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(60, 'x'));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  logs.logMessage("Fatal exception in main: the last line");

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  const std::regex stamped("[0-9]{2}:[0-9]{2}:[0-9]{2}: (.*)");
  std::map<std::string, int> seen;
  for (const std::string& line : lines) {
    std::smatch match;
    // A fragment without a stamp fails here. Two lines joined behind one stamp still match, and
    // are caught by the counts below.
    ASSERT_TRUE(std::regex_match(line, match, stamped)) << "a mixed or unstamped line: " << line;
    ++seen[match[1]];
  }
  EXPECT_EQ(seen["before the lock"], 1);
  EXPECT_EQ(seen.count("too fine to keep"), 0u);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(60, 'x');
      ASSERT_EQ(seen[text], 1) << text;
    }
  }
  // The stamp "HH:MM:SS: " takes 10 characters: 8 for the time, then a colon and a space. The
  // threads were joined before this message, so it has to come last.
  EXPECT_EQ(lines.back().substr(10), "Fatal exception in main: the last line");
}

// Only the log that writes that file is replaced.
TEST(LockedLogFile, anotherDefaultLogIsLeftAsItIs) {
  Ogre::LogManager logs;
  Ogre::Log* quiet = logs.createLog("quiet.log", true, false, true);
  // The three calls meet three different refusals: file output suppressed, another name, an empty
  // name.
  writeLogFileUnderLock("quiet.log");
  writeLogFileUnderLock("other.log");
  writeLogFileUnderLock("");
  EXPECT_EQ(logs.getDefaultLog(), quiet);
}
