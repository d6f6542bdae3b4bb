#include "engine/script/DeferredChunkChecks.h"

#include <lua.hpp>

#include <memory>

namespace Zorvane3D {

namespace {

// Chunks go to the worker in batches of about this many bytes: few enough
// hand-overs to cost nothing, small enough to keep it busy from the start.
constexpr std::size_t kBatchBytes = 64 * 1024;

struct LuaCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace

DeferredChunkChecks::DeferredChunkChecks() : worker([this] { run(); }) {}

DeferredChunkChecks::~DeferredChunkChecks() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  worker.join();
}

void DeferredChunkChecks::submit(const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) filling.text.append(piece);
  filling.ends.push_back(filling.text.size());
  if (filling.text.size() < kBatchBytes) return;
  std::unique_lock<std::mutex> lock(mutex);
  handOver(lock);
}

void DeferredChunkChecks::handOver(std::unique_lock<std::mutex>&) {
  if (filling.ends.empty()) return;
  queued.push_back(std::move(filling));
  filling = Batch();
  changed.notify_all();
}

bool DeferredChunkChecks::allPassed() {
  std::unique_lock<std::mutex> lock(mutex);
  handOver(lock);
  changed.wait(lock, [this] { return queued.empty() && !working; });
  return !failed;
}

void DeferredChunkChecks::run() {
  std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || !queued.empty(); });
    if (queued.empty()) return;
    std::vector<Batch> batches;
    batches.swap(queued);
    working = true;
    const bool skip = failed || !state;
    lock.unlock();
    bool passed = !skip;
    for (const Batch& batch : batches) {
      std::size_t start = 0;
      for (const std::size_t end : batch.ends) {
        if (!passed) break;
        lua_State* L = state.get();
        // Text only, as the checks in line: a chunk is never run.
        passed = luaL_loadbufferx(L, batch.text.data() + start, end - start, "=check", "t") == LUA_OK;
        lua_settop(L, 0);
        start = end;
      }
    }
    lock.lock();
    // Without a Lua state nothing was checked: the caller checks in line.
    if (!passed) failed = true;
    working = false;
    changed.notify_all();
  }
}

}  // namespace Zorvane3D
