// Time of pure-Lua loops in a game's Lua state with the script watchdog
// (a watched state entered through its entries, as the engine runs a game)
// and without it (the same kind of state, never watched), and, for
// comparison, with a count hook every 4096 instructions on the state, as the
// watchdog once armed itself. The best of several rounds of each, taken in
// turn so a busy machine slows all three alike. The watchdog's bar is 1.05
// of the time without it; exits with 2 when a loop misses it. What the
// watchdog costs instead is printed too: per entry from C++ (an empty
// handler called as the engine calls a game's) and per coroutine switch.
// Usage: ZrvLuaLoopBenchmark [iterations] [rounds]
#include "engine/script/binding/LuaStack.h"
#include "engine/script/binding/LuaState.h"
#include "engine/script/binding/LuaWatchdog.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Zorvane3D;

namespace {

void countHook(lua_State*, lua_Debug*) {}

double secondsToRun(lua_State* L, const std::string& code) {
  const auto start = std::chrono::steady_clock::now();
  const LuaCallResult result = LuaState::run(L, code, "=loop");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    std::fprintf(stderr, "the loop failed: %s\n", result.error.c_str());
    std::exit(1);
  }
  return seconds;
}

// Nanoseconds per call of an empty Lua function from C++.
double nanosecondsPerEntry(lua_State* L, int calls) {
  const LuaCallResult made = LuaState::run(L, "return function() end", "=handler");
  const LuaFunction handler = made.values.at(0).as<LuaFunction>();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) handler.call();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const long long iterations = argc > 1 ? std::clamp(std::atoll(argv[1]), 1000000LL, 4000000000LL) : 100000000LL;
  const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 50) : 5;
  // The limit far off: the watchdog is there but never fires.
  LuaWatchdog::Limits limits;
  limits.step = std::chrono::hours(1);
  LuaWatchdog::setLimits(limits);

  LuaState watched = LuaWatchdog::gameState();
  LuaState plain(limits.memoryBytes);
  LuaState hooked(limits.memoryBytes);
  lua_sethook(hooked, &countHook, LUA_MASKCOUNT, 4096);
  for (lua_State* L : {watched.get(), plain.get(), hooked.get()}) {
    LuaState::openLibraries(L, {LuaLibrary::Base, LuaLibrary::Coroutine});
  }

  const std::string n = std::to_string(iterations);
  const struct {
    const char* name;
    std::string code;
  } loops[] = {
      {"for loop  ", "local n = 0 for i = 1, " + n + " do n = n + i end return n"},
      {"while loop", "local n = 0 while n < " + n + " do n = n + 1 end return n"},
      {"coroutine ", "local co = coroutine.wrap(function() local n = 0 while n < " + n +
                         " do n = n + 1 if n % 1000000 == 0 then coroutine.yield() end end end) "
                         "for i = 1, " + std::to_string(iterations / 1000000) + " do co() end"},
  };
  std::printf("pure-Lua loops of %lld iterations, best of %d rounds (seconds):\n", iterations, rounds);
  std::printf("             without   watchdog   count hook   watchdog/without   count hook/without\n");
  bool withinBar = true;
  for (const auto& loop : loops) {
    double without = 1e300, withWatchdog = 1e300, withHook = 1e300;
    for (int round = 0; round < rounds; ++round) {
      without = std::min(without, secondsToRun(plain, loop.code));
      withWatchdog = std::min(withWatchdog, secondsToRun(watched, loop.code));
      withHook = std::min(withHook, secondsToRun(hooked, loop.code));
    }
    const double ratio = withWatchdog / without;
    withinBar = withinBar && ratio <= 1.05;
    std::printf("  %s %8.3f   %8.3f   %10.3f   %16.3f   %18.3f\n", loop.name, without, withWatchdog, withHook, ratio,
                withHook / without);
  }
  const int calls = static_cast<int>(std::min(iterations / 20, 20000000LL));
  double entryWithout = 1e300, entryWatched = 1e300, switchWithout = 1e300, switchWatched = 1e300;
  const std::string switches = "local co = coroutine.wrap(function() while true do coroutine.yield() end end) "
                               "for i = 1, " + std::to_string(calls) + " do co() end";
  for (int round = 0; round < rounds; ++round) {
    entryWithout = std::min(entryWithout, nanosecondsPerEntry(plain, calls));
    entryWatched = std::min(entryWatched, nanosecondsPerEntry(watched, calls));
    switchWithout = std::min(switchWithout, secondsToRun(plain, switches) * 1e9 / calls);
    switchWatched = std::min(switchWatched, secondsToRun(watched, switches) * 1e9 / calls);
  }
  std::printf("per entry from C++: %.0f ns without, %.0f ns with the watchdog\n", entryWithout, entryWatched);
  std::printf("per resume and yield of a wrapped coroutine: %.0f ns without, %.0f ns with the watchdog\n",
              switchWithout, switchWatched);
  std::printf("bar: watchdog/without at most 1.05: %s\n", withinBar ? "met" : "missed");
  return withinBar ? 0 : 2;
}
