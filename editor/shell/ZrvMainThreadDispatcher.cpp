/*
 * Hands jobs from posting threads to the thread that pumps, through one queue guarded by a mutex.
 * A poster queues a shared `Pending` and waits on its future; the pump, `shutdown` and `reset`
 * each empty the queue in one swap and then fulfil the promises outside the lock. Whoever removes
 * an entry under the lock alone decides its fate, so a promise is set at most once and a withdrawn
 * job cannot run.
 */
#include "editor/shell/ZrvMainThreadDispatcher.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kShuttingDown = "editor is shutting down";
constexpr const char* kQueueFull = "editor request queue is full \xe2\x80\x94 retry shortly";
constexpr const char* kUnknownError = "unknown error while handling the request";

ZrvMainThreadDispatcher::Result refusal(std::string error) {
  ZrvMainThreadDispatcher::Result result;
  result.error = std::move(error);
  return result;
}

// A time-out is reported as false, which sends `postAndWait` on to withdraw its job.
bool waitOnFuture(std::future<ZrvMainThreadDispatcher::Result>& answer, std::chrono::milliseconds limit) {
  return answer.wait_for(limit) == std::future_status::ready;
}

void answerShuttingDown(std::deque<std::shared_ptr<ZrvMainThreadDispatcher::Pending>>& taken) {
  for (const auto& pending : taken) pending->promise.set_value(refusal(kShuttingDown));
}

}  // namespace

ZrvMainThreadDispatcher::ZrvMainThreadDispatcher(AnswerWait wait)
    : waitForAnswer(wait ? std::move(wait) : AnswerWait(waitOnFuture)) {}

ZrvMainThreadDispatcher::Result ZrvMainThreadDispatcher::postAndWait(std::function<nlohmann::json()> job,
                                                                     int timeoutMs) {
  auto pending = std::make_shared<Pending>();
  pending->job = std::move(job);
  std::future<Result> answer = pending->promise.get_future();
  {
    // The checks and the push share one hold of the lock, so no job slips in behind a shutdown and
    // the queue cannot pass `maxQueued`.
    std::lock_guard lock(mutex);
    if (shuttingDown) return refusal(kShuttingDown);
    if (queue.size() >= maxQueued) return refusal(kQueueFull);
    queue.push_back(pending);
  }
  const auto limit = std::chrono::milliseconds(std::max(timeoutMs, 0));
  if (waitForAnswer(answer, limit) || !withdraw(pending)) {
    // Not withdrawn: answered, or taken by the pump. A job that is still
    // running is not waited for; its result is dropped.
    if (answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) return answer.get();
  }
  return refusal("editor did not respond within " + std::to_string(timeoutMs / 1000) +
                 "s (a native dialog may be open)");
}

bool ZrvMainThreadDispatcher::withdraw(const std::shared_ptr<Pending>& pending) {
  std::lock_guard lock(mutex);
  // Compares pointers, so it finds this very post even if another carries an equal job.
  const auto found = std::find(queue.begin(), queue.end(), pending);
  if (found == queue.end()) return false;
  queue.erase(found);
  return true;
}

std::size_t ZrvMainThreadDispatcher::queued() {
  std::lock_guard lock(mutex);
  return queue.size();
}

void ZrvMainThreadDispatcher::pump() {
  std::deque<std::shared_ptr<Pending>> taken;
  {
    std::lock_guard lock(mutex);
    // Jobs run without the lock, so other threads can post meanwhile; what they add waits for the
    // next pump.
    taken.swap(queue);
  }
  for (const auto& pending : taken) {
    Result result;
    // A throwing job becomes an error result, so the jobs taken after it still run and get their
    // answers.
    try {
      result.value = pending->job();
      result.ok = true;
    } catch (const std::exception& error) {
      result.error = error.what();
    } catch (...) {
      result.error = kUnknownError;
    }
    pending->promise.set_value(std::move(result));
  }
}

void ZrvMainThreadDispatcher::shutdown() {
  std::deque<std::shared_ptr<Pending>> taken;
  {
    std::lock_guard lock(mutex);
    // Set in the same hold that empties the queue, so a post is either taken here or refused.
    shuttingDown = true;
    taken.swap(queue);
  }
  answerShuttingDown(taken);
}

void ZrvMainThreadDispatcher::reset() {
  std::deque<std::shared_ptr<Pending>> taken;
  {
    std::lock_guard lock(mutex);
    shuttingDown = false;
    taken.swap(queue);
  }
  answerShuttingDown(taken);
}

}  // namespace Zorvane3D
