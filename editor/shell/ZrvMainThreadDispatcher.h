#pragma once

// A Result carries its JSON value by value, so users need the whole type.
#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace Zorvane3D {

// Carries jobs from the MCP server's thread to the main thread, which alone
// may touch the scene, the document and the UI, and carries each job's
// outcome back. A poster blocks until the main thread's per-frame pump has
// run its job or its time-out passes. At most 8 jobs wait at once.
//
// A job that times out while still queued is withdrawn, so an agent that
// retries after "did not respond" never gets its action done twice; a job
// already running finishes and its result is dropped. Every waiter is
// answered: by the pump, by shutdown, or by reset, which answers the jobs it
// discards "editor is shutting down" as shutdown does.
//
// A job must own what it uses (capture by value): one the pump has taken
// runs to its end even when its poster has stopped waiting.
class ZrvMainThreadDispatcher {
 public:
  // The outcome of one job: ok only when the job ran and returned; then
  // value holds what it returned and error is empty.
  struct Result {
    bool ok = false;
    nlohmann::json value;
    std::string error;
  };

  // One queued job, shared by its poster and the queue.
  struct Pending {
    std::function<nlohmann::json()> job;
    std::promise<Result> promise;
  };

  // Waits up to `limit` for a job's answer; true when it is there. Tests
  // replace it, so that a time-out needs no waiting.
  using AnswerWait = std::function<bool(std::future<Result>& answer, std::chrono::milliseconds limit)>;

  static constexpr std::size_t maxQueued = 8;

  // `wait` empty: a plain wait on the answer (the steady clock).
  explicit ZrvMainThreadDispatcher(AnswerWait wait = {});
  ZrvMainThreadDispatcher(const ZrvMainThreadDispatcher&) = delete;
  ZrvMainThreadDispatcher& operator=(const ZrvMainThreadDispatcher&) = delete;

  // Any thread but the main one. Never raises: refusals and time-outs come
  // back as Results. A timeoutMs of 0 or less does not wait.
  Result postAndWait(std::function<nlohmann::json()> job, int timeoutMs);
  // Main thread, once per frame: runs the jobs queued when it starts,
  // oldest first, and answers each.
  void pump();
  // Main thread, when the MCP server stops: answers every queued job
  // "editor is shutting down" without running it and refuses later posts.
  void shutdown();
  // Main thread, when the MCP server starts: accepts posts again; jobs
  // still queued are answered as by shutdown, never run.
  void reset();
  // Jobs waiting for a pump.
  std::size_t queued();

 private:
  // True when the job was still queued and has been taken out.
  bool withdraw(const std::shared_ptr<Pending>& pending);

  AnswerWait waitForAnswer;
  std::mutex mutex;
  std::deque<std::shared_ptr<Pending>> queue;
  bool shuttingDown = false;
};

}  // namespace Zorvane3D
