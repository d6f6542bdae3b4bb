#include "engine/script/DeferredChunkChecks.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace Zorvane3D {

namespace {

// Chunks go to the worker in batches of about this many bytes: few enough
// hand-overs to cost nothing, small enough to keep it busy from the start.
constexpr std::size_t kBatchBytes = 64 * 1024;

struct LuaCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};

// Memory for one batch's Lua state, handed out by bumping a pointer and
// taken back all at once after the state closes: compiling allocates and
// frees many small blocks, which then cost no malloc and no free. The
// blocks stay for the next batch, so their pages are touched once.
class BatchArena {
 public:
  void reset() {
    if (blocks.size() > 1) {
      // One block as large as the last batch needed in all.
      std::size_t total = 0;
      for (const Block& block : blocks) total += block.size;
      blocks.clear();
      addBlock(total);
    }
    used = 0;
  }

  static void* allocate(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* arena = static_cast<BatchArena*>(user);
    if (newSize == 0) return nullptr;
    if (block && newSize <= oldSize) return block;
    void* grown = arena->take(newSize);
    if (grown && block) std::memcpy(grown, block, oldSize);
    return grown;
  }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 20;

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };

  bool addBlock(std::size_t size) {
    size = std::max(kBlockBytes, size);
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size]);
    if (!bytes) return false;
    blocks.push_back({std::move(bytes), size});
    used = 0;
    return true;
  }

  void* take(std::size_t size) {
    size = (size + 15) & ~std::size_t{15};
    if ((blocks.empty() || used + size > blocks.back().size) && !addBlock(size)) return nullptr;
    void* at = blocks.back().bytes.get() + used;
    used += size;
    return at;
  }

  std::vector<Block> blocks;
  std::size_t used = 0;
};

// Whether every chunk of the batch compiles, on a Lua state of its own.
bool compilesAll(BatchArena& arena, const std::string& text, const std::vector<std::size_t>& ends) {
  arena.reset();
  std::unique_ptr<lua_State, LuaCloser> state(lua_newstate(&BatchArena::allocate, &arena));
  if (!state) return false;
  lua_State* L = state.get();
  // Nothing outlives the batch: collecting would only walk the garbage.
  lua_gc(L, LUA_GCSTOP);
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    // Text only, as the checks in line: a chunk is never run.
    if (luaL_loadbufferx(L, text.data() + start, end - start, "=check", "t") != LUA_OK) return false;
    lua_settop(L, 0);
    start = end;
  }
  return true;
}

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
  BatchArena arena;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || !queued.empty(); });
    if (queued.empty()) return;
    std::vector<Batch> batches;
    batches.swap(queued);
    working = true;
    bool passed = !failed;
    lock.unlock();
    for (const Batch& batch : batches) {
      if (passed) passed = compilesAll(arena, batch.text, batch.ends);
    }
    lock.lock();
    // A state that could not be made counts as a failure: the caller then
    // checks in line.
    if (!passed) failed = true;
    working = false;
    changed.notify_all();
  }
}

}  // namespace Zorvane3D
