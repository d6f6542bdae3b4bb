#pragma once

#include "engine/script/CodeRunner.h"
#include "engine/script/FrameClock.h"
#include "engine/script/GeneratorTestFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A clock that moves only when told to.
struct ManualClock {
  FrameTime now{};
  void advance(long long milliseconds) { now += std::chrono::milliseconds(milliseconds); }
  FrameClock function() {
    return [this] { return now; };
  }
};

// The generator's test schema and keyword table (every test command
// generates the text of its "lua" attribute), an engine Lua state with the
// game libraries, and a runner; the generator and the runner measure their
// budgets on a manual clock that game code moves with advanceClock(ms).
class RunnerTest : public GeneratorTest {
 protected:
  RunnerTest();
  ~RunnerTest() override;

  // (Re)defines advanceClock in the engine's current Lua state.
  void installClockHook();
  // Runs Lua in the engine's state; its first result as text ("nil" when
  // none), or "error: ..." when it fails.
  std::string eval(const std::string& code);
  // A document root `Quillmoor3D` with one `Plain` element per Lua text.
  std::string documentOf(const std::vector<std::string>& commands);
  // Calls processFrame until the pipeline is idle or `limit` frames passed;
  // the number of frames it took.
  int runFrames(int limit = 50);

  ManualClock manualClock;
  std::unique_ptr<CodeRunner> runner;
  int completions = 0;
  int parsingCompletions = 0;
  std::vector<float> progress;
};

}  // namespace Zorvane3D::Testing
