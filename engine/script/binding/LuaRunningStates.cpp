#include "engine/script/binding/LuaRunningStates.h"

#include <atomic>

namespace Zorvane3D {

namespace {

// Written only by the holder thread, read by its signal handler and by the
// threads that decide to signal it: lock-free atomics, no lock anywhere.
std::atomic<lua_State*> chain[LuaRunningStates::kCapacity];
std::atomic<int> chainDepth{0};
std::atomic<pthread_t> chainHolder{0};
std::atomic<bool> chainArmed{false};
std::atomic<lua_Hook> armingHook{nullptr};
static_assert(std::atomic<lua_State*>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<pthread_t>::is_always_lock_free && std::atomic<lua_Hook>::is_always_lock_free);

// The outermost entry's state and the hook it had: the holder's only, never
// read by a handler.
lua_State* outermost = nullptr;
lua_Hook ownHook = nullptr;
int ownMask = 0;
int ownCount = 0;

void armNow(lua_State* L) { lua_sethook(L, armingHook.load(std::memory_order_relaxed), LUA_MASKCOUNT, 1); }

// The state first, then the depth that shows it: a handler between the two
// does not see it, and the look at the armed flag after them catches that.
// The handler runs on this thread, so ordering against it is the
// compiler's alone; the other threads only read the depth to signal it.
int place(int index, lua_State* L) {
  chain[index].store(L, std::memory_order_release);
  chainDepth.store(index + 1, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (chainArmed.load(std::memory_order_relaxed)) armNow(L);
  return index;
}

}  // namespace

void LuaRunningStates::setArmingHook(lua_Hook hook) { armingHook.store(hook); }

int LuaRunningStates::pushEntry(lua_State* L) {
  const int depth = chainDepth.load(std::memory_order_relaxed);
  if (depth == 0) {
    pthread_t none = 0;
    if (!chainHolder.compare_exchange_strong(none, pthread_self())) return kUntracked;
    outermost = L;
    ownHook = lua_gethook(L);
    ownMask = lua_gethookmask(L);
    ownCount = lua_gethookcount(L);
    // Left armed by a state that never ran again: not a hook of its own.
    if (ownHook == armingHook.load()) ownHook = nullptr, ownMask = 0, ownCount = 0;
  } else if (!heldByThisThread()) {
    return kUntracked;
  }
  if (depth == kCapacity) return kFull;
  return place(depth, L);
}

int LuaRunningStates::pushResumed(lua_State* from, lua_State* to) {
  const int depth = chainDepth.load(std::memory_order_relaxed);
  if (depth == 0 || !heldByThisThread()) return kUntracked;
  int base = depth;
  for (int i = depth - 1; i >= 0; --i) {
    if (chain[i].load(std::memory_order_relaxed) == from) {
      base = i + 1;
      break;
    }
  }
  if (base < depth) chainDepth.store(base, std::memory_order_release);
  if (base == kCapacity) return kFull;
  return place(base, to);
}

void LuaRunningStates::popTo(int depth) {
  chainDepth.store(depth, std::memory_order_release);
  if (depth > 0) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // No handler arms anything from here on: the state goes back to its own hook.
  if (chainArmed.exchange(false) && outermost) lua_sethook(outermost, ownHook, ownMask, ownCount);
  outermost = nullptr;
  chainHolder.store(0);
}

int LuaRunningStates::depth() { return chainDepth.load(std::memory_order_acquire); }

pthread_t LuaRunningStates::holder() { return chainHolder.load(std::memory_order_acquire); }

bool LuaRunningStates::heldByThisThread() { return pthread_equal(chainHolder.load(), pthread_self()) != 0; }

void LuaRunningStates::armAll() {
  chainArmed.store(true);
  const int depth = chainDepth.load(std::memory_order_acquire);
  for (int i = 0; i < depth; ++i) armNow(chain[i].load(std::memory_order_acquire));
}

void LuaRunningStates::arm(lua_State* L) {
  chainArmed.store(true);
  armNow(L);
}

void LuaRunningStates::rest(lua_State* L) {
  if (L == outermost) {
    lua_sethook(L, ownHook, ownMask, ownCount);
  } else {
    lua_sethook(L, nullptr, 0, 0);
  }
}

}  // namespace Zorvane3D
