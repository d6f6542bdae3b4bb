/*
 * Sets up what a runner test starts from: a reset Lua state, the advanceClock hook in that state's
 * globals, and one manual clock that the generator and the runner both read. The hook goes in
 * after the reset because it is written to the engine's current state.
 */
#include "engine/script/RunnerTestFixture.h"

#include "engine/script/binding/LuaBinding.h"

#include <sstream>

namespace Zorvane3D::Testing {

RunnerTest::RunnerTest() {
  engine->resetLuaState();
  installClockHook();
  for (const char* name : {"Plain", "First", "Last", "Both"}) parser->setGenerator(name, probe);
  parser->setClock(manualClock.function());
  runner = std::make_unique<CodeRunner>();
  runner->setClock(manualClock.function());
}

RunnerTest::~RunnerTest() { runner.reset(); }

void RunnerTest::installClockHook() {
  LuaTable::globals(engine->getLua()).setFunction("advanceClock", [this](LuaInteger ms) { manualClock.advance(ms); });
}

std::string RunnerTest::eval(const std::string& code) {
  // The text must be an expression, since it lands inside a call to tostring; a statement fails to
  // compile and comes back as "error: ...".
  const LuaCallResult result = LuaState::run(engine->getLua(), "return tostring(" + code + ")", "=eval");
  if (!result) return "error: " + result.error;
  return result.values.empty() ? "nil" : result.values.front().as<std::string>();
}

std::string RunnerTest::documentOf(const std::vector<std::string>& commands) {
  std::string xml = "<Quillmoor3D>";
  for (const std::string& lua : commands) {
    pugi::xml_document scratch;
    pugi::xml_node element = scratch.append_child("Plain");
    // Setting the attribute through pugixml escapes quotes and angle brackets in the Lua text.
    element.append_attribute("lua").set_value(lua.c_str());
    std::ostringstream text;
    element.print(text, "", pugi::format_raw);
    xml += text.str();
  }
  return xml + "</Quillmoor3D>";
}

// A result equal to `limit` can also mean that the runner is still busy.
int RunnerTest::runFrames(int limit) {
  int frames = 0;
  while (runner->getPhase() != 0 && frames < limit) {
    runner->processFrame(30);
    ++frames;
  }
  return frames;
}

}  // namespace Zorvane3D::Testing
