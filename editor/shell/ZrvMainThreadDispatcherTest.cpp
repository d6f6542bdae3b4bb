// Jobs carried from other threads to the pumping thread and their answers.
#include "editor/shell/ZrvMainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using Result = ZrvMainThreadDispatcher::Result;

namespace {

// A limit that passing tests do not reach, because the pump, `shutdown` or `reset` answers first.
constexpr int kLongWaitMs = 60000;

// Counts the posters whose job is queued and who now wait for its answer,
// so a test knows when to pump without sleeping.
class PosterCount {
 public:
  // A real wait on the answer, announced first.
  ZrvMainThreadDispatcher::AnswerWait announcedWait() {
    // The returned function holds a pointer to this object, so a test declares its PosterCount
    // before the dispatcher and lets it outlive the posts.
    return [this](std::future<Result>& answer, std::chrono::milliseconds limit) {
      arrive();
      return answer.wait_for(limit) == std::future_status::ready;
    };
  }
  // The dispatcher calls its wait function only after it has queued the job, so a counted poster
  // is one whose job the next pump will find.
  void arrive() {
    {
      std::lock_guard lock(mutex);
      ++waiting;
    }
    changed.notify_all();
  }
  // The count never goes down, so a test asks for the running total of its posts: after eight
  // posters, the next one is awaited as 9.
  void awaitAtLeast(int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting >= count; });
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
};

// The post blocks, so it needs a thread of its own. Keep the returned future: one made by
// std::async waits in its destructor until the call ends, which would block a test that has not
// pumped yet.
std::future<Result> postOnThread(ZrvMainThreadDispatcher& dispatcher, std::function<nlohmann::json()> job,
                                 int timeoutMs = kLongWaitMs) {
  return std::async(std::launch::async,
                    [&dispatcher, job = std::move(job), timeoutMs] { return dispatcher.postAndWait(job, timeoutMs); });
}

// The null value matters too: a refusal must not carry anything that could be taken for a job's
// return value.
void expectRefused(const Result& result, const std::string& error) {
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  EXPECT_EQ(result.error, error);
}

// Fails the test when a refusal waits instead of answering at once.
bool neverWait(std::future<Result>&, std::chrono::milliseconds) {
  ADD_FAILURE() << "a refused post waited";
  return false;
}

}  // namespace

TEST(ZrvMainThreadDispatcher, postAfterShutdownIsRefusedAtOnceAndAfterResetRuns) {
  PosterCount posters;
  bool waitAllowed = false;
  ZrvMainThreadDispatcher dispatcher([&](std::future<Result>& answer, std::chrono::milliseconds limit) {
    // While `waitAllowed` is false, reaching the wait function at all fails the test, which shows
    // that the refusal came before any waiting. The flag changes only while no poster thread is
    // running.
    if (!waitAllowed) return neverWait(answer, limit);
    return posters.announcedWait()(answer, limit);
  });
  dispatcher.shutdown();
  int runs = 0;
  expectRefused(dispatcher.postAndWait([&] { return ++runs; }, kLongWaitMs), "editor is shutting down");
  dispatcher.pump();
  EXPECT_EQ(runs, 0);

  dispatcher.reset();
  waitAllowed = true;
  auto posted = postOnThread(dispatcher, [&] { return ++runs; });
  // Without this the pump could run before the job is queued, and the poster would then sit out
  // its whole limit.
  posters.awaitAtLeast(1);
  dispatcher.pump();
  const Result result = posted.get();
  EXPECT_TRUE(result.ok);
  // The value 1 also shows that the job refused earlier never raised `runs`.
  EXPECT_EQ(result.value, 1);
  EXPECT_EQ(result.error, "");
}

TEST(ZrvMainThreadDispatcher, ninthPostIsRefusedAsQueueFullAndNotQueued) {
  PosterCount posters;
  ZrvMainThreadDispatcher dispatcher(posters.announcedWait());
  std::atomic<int> runs{0};
  std::vector<std::future<Result>> waiting;
  for (int index = 0; index < 8; ++index) waiting.push_back(postOnThread(dispatcher, [&] { return ++runs; }));
  // All eight must be queued before the ninth post, or that one could find a free place.
  posters.awaitAtLeast(8);

  bool ninthRan = false;
  // Refused before the wait function is called, so it is not counted as a poster and the next
  // accepted post is number 9.
  const Result ninth = dispatcher.postAndWait([&] { return ninthRan = true; }, 0);
  expectRefused(ninth, "editor request queue is full \xe2\x80\x94 retry shortly");
  // The size is in bytes: 29 before the dash, 3 for the dash in UTF-8 and 14 after it make 46.
  EXPECT_EQ(ninth.error.size(), 46u);

  dispatcher.pump();
  for (auto& result : waiting) EXPECT_TRUE(result.get().ok);
  EXPECT_EQ(runs, 8);
  EXPECT_FALSE(ninthRan);

  // The pump has emptied the queue, so there is room again.
  auto again = postOnThread(dispatcher, [] { return "again"; });
  posters.awaitAtLeast(9);
  dispatcher.pump();
  EXPECT_EQ(again.get().value, "again");
}

TEST(ZrvMainThreadDispatcher, timeOutNamesWholeSecondsAndWithdrawsTheQueuedJob) {
  // The time passes at once: the answer never comes within the limit.
  std::vector<std::chrono::milliseconds> limits;
  // Returns false without a pump having run, so each post finds its job still queued and withdraws
  // it.
  ZrvMainThreadDispatcher dispatcher([&](std::future<Result>&, std::chrono::milliseconds limit) {
    limits.push_back(limit);
    return false;
  });
  // The message divides by 1000 in whole numbers: 1500 shows as 1s and 999 as 0s.
  const std::vector<std::pair<int, std::string>> cases = {{10000, "10s"}, {1500, "1s"}, {999, "0s"}, {0, "0s"}};
  for (const auto& [timeoutMs, shown] : cases) {
    int runs = 0;
    expectRefused(dispatcher.postAndWait([&] { return ++runs; }, timeoutMs),
                  "editor did not respond within " + shown + " (a native dialog may be open)");
    ASSERT_FALSE(limits.empty());
    // Only the text is cut to seconds; the wait itself gets the full milliseconds.
    EXPECT_EQ(limits.back(), std::chrono::milliseconds(timeoutMs));
    // Had the job stayed queued, this pump would run it and raise `runs`.
    dispatcher.pump();
    EXPECT_EQ(runs, 0) << "a withdrawn job ran, time-out " << timeoutMs;
  }
}

TEST(ZrvMainThreadDispatcher, timeOutWithoutAnyWaitComesAtOnce) {
  // No wait function is given, so this goes through the default wait on the real future with a
  // limit of 0.
  ZrvMainThreadDispatcher dispatcher;
  int runs = 0;
  expectRefused(dispatcher.postAndWait([&] { return ++runs; }, 0),
                "editor did not respond within 0s (a native dialog may be open)");
  dispatcher.pump();
  EXPECT_EQ(runs, 0);
}

// Two signals force the order. The job reports that it has started and then blocks until the
// poster has returned; the poster's wait ends only once the job has started. So `withdraw` finds
// the queue empty, the answer is not there yet, and the poster returns its time-out while the job
// is still running.
TEST(ZrvMainThreadDispatcher, jobRunningAtItsTimeOutFinishesAndItsResultIsDropped) {
  std::promise<void> started;
  std::shared_future<void> jobStarted = started.get_future().share();
  PosterCount posters;
  // The poster's time runs out just after the pump has taken its job.
  ZrvMainThreadDispatcher dispatcher([&](std::future<Result>& answer, std::chrono::milliseconds) {
    posters.arrive();
    jobStarted.wait();
    return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  });
  std::promise<void> posterReturned;
  std::shared_future<void> posterDone = posterReturned.get_future().share();
  Result heard;
  int runs = 0;
  std::thread poster([&] {
    heard = dispatcher.postAndWait(
        [&started, &runs, posterDone] {
          started.set_value();
          posterDone.wait();
          return ++runs;
        },
        5000);
    posterReturned.set_value();
  });
  // The pump must find the job queued: on an empty queue it would return, and the poster would
  // wait for `jobStarted` without end.
  posters.awaitAtLeast(1);
  dispatcher.pump();
  poster.join();
  expectRefused(heard, "editor did not respond within 5s (a native dialog may be open)");
  EXPECT_EQ(runs, 1);
  // The late result went to a promise nobody reads, and the job was not put back in the queue.
  dispatcher.pump();
  EXPECT_EQ(runs, 1);
}

TEST(ZrvMainThreadDispatcher, jobOutcomesBecomeResults) {
  struct Case {
    const char* name;
    std::function<nlohmann::json()> job;
    bool ok;
    nlohmann::json value;
    std::string error;
  };
  // A failed job leaves the value at its default, null, which is what `nullptr` stands for in the
  // table.
  const std::vector<Case> cases = {
      {"object", [] { return nlohmann::json{{"a", 1}}; }, true, nlohmann::json{{"a", 1}}, ""},
      {"standard exception", []() -> nlohmann::json { throw std::runtime_error("x"); }, false, nullptr, "x"},
      {"thrown int", []() -> nlohmann::json { throw 7; }, false, nullptr, "unknown error while handling the request"},
  };
  PosterCount posters;
  ZrvMainThreadDispatcher dispatcher(posters.announcedWait());
  int posted = 0;
  for (const Case& test : cases) {
    auto answer = postOnThread(dispatcher, test.job);
    // One dispatcher and one counter serve all cases, so the awaited total grows with each.
    posters.awaitAtLeast(++posted);
    dispatcher.pump();
    const Result result = answer.get();
    EXPECT_EQ(result.ok, test.ok) << test.name;
    EXPECT_EQ(result.value, test.value) << test.name;
    EXPECT_EQ(result.error, test.error) << test.name;
  }
}

TEST(ZrvMainThreadDispatcher, jobsRunInTheOrderTheyWerePosted) {
  PosterCount posters;
  ZrvMainThreadDispatcher dispatcher(posters.announcedWait());
  std::vector<int> ran;
  std::vector<std::future<Result>> answers;
  for (int poster = 0; poster < 3; ++poster) {
    // `ran` needs no lock, since the jobs run inside `pump` on the test's own thread.
    answers.push_back(postOnThread(dispatcher, [&ran, poster] {
      ran.push_back(poster);
      return poster;
    }));
    // Waiting for each poster before starting the next fixes the queue order; threads started
    // together could queue in any order.
    posters.awaitAtLeast(poster + 1);
  }
  dispatcher.pump();
  for (auto& answer : answers) EXPECT_TRUE(answer.get().ok);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(ZrvMainThreadDispatcher, jobsPostedFromFourThreadsEachRunOnceInEachThreadsOrder) {
  // Each thread has at most one job outstanding, so no more than four are queued and the limit of
  // eight refuses none.
  ZrvMainThreadDispatcher dispatcher;
  constexpr int kThreads = 4;
  constexpr int kJobs = 100;
  // Both outer vectors have their full size before the threads start. Each inner `ran` list is
  // then changed only by the pumping thread, and each inner `results` list only by its own poster.
  std::vector<std::vector<int>> ran(kThreads);
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  std::vector<std::vector<Result>> results(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int job = 0; job < kJobs; ++job) {
        results[thread].push_back(dispatcher.postAndWait(
            [&ran, thread, job] {
              ran[thread].push_back(job);
              return job;
            },
            kLongWaitMs));
      }
      ++finished;
    });
  }
  // Keeps pumping until every thread has had its last answer, because each post blocks until its
  // job has run.
  while (finished < kThreads) {
    dispatcher.pump();
    std::this_thread::yield();
  }
  for (auto& thread : threads) thread.join();
  std::vector<int> expected;
  for (int job = 0; job < kJobs; ++job) expected.push_back(job);
  for (int thread = 0; thread < kThreads; ++thread) {
    EXPECT_EQ(ran[thread], expected) << "thread " << thread;
    ASSERT_EQ(results[thread].size(), static_cast<std::size_t>(kJobs));
    for (int job = 0; job < kJobs; ++job) {
      EXPECT_TRUE(results[thread][job].ok);
      EXPECT_EQ(results[thread][job].value, job);
    }
  }
}

TEST(ZrvMainThreadDispatcher, waiterBlockedDuringResetIsAnsweredShuttingDown) {
  PosterCount posters;
  ZrvMainThreadDispatcher dispatcher(posters.announcedWait());
  std::atomic<int> runs{0};
  auto first = postOnThread(dispatcher, [&] { return ++runs; });
  auto second = postOnThread(dispatcher, [&] { return ++runs; });
  // Both jobs must be queued before the reset; one posted after it would be accepted and would
  // wait for a pump.
  posters.awaitAtLeast(2);
  dispatcher.reset();
  expectRefused(first.get(), "editor is shutting down");
  expectRefused(second.get(), "editor is shutting down");
  dispatcher.pump();
  EXPECT_EQ(runs, 0);

  auto after = postOnThread(dispatcher, [&] { return ++runs; });
  // Two earlier posters and this one make 3.
  posters.awaitAtLeast(3);
  dispatcher.pump();
  EXPECT_TRUE(after.get().ok);
  EXPECT_EQ(runs, 1);
}

TEST(ZrvMainThreadDispatcher, shutdownAnswersEveryQueuedJobWithoutRunningIt) {
  PosterCount posters;
  ZrvMainThreadDispatcher dispatcher(posters.announcedWait());
  std::atomic<int> runs{0};
  std::vector<std::future<Result>> answers;
  for (int index = 0; index < 3; ++index) answers.push_back(postOnThread(dispatcher, [&] { return ++runs; }));
  posters.awaitAtLeast(3);
  dispatcher.shutdown();
  // The answers are read before any pump, so they can only come from `shutdown`.
  for (auto& answer : answers) expectRefused(answer.get(), "editor is shutting down");
  dispatcher.pump();
  EXPECT_EQ(runs, 0);
}
