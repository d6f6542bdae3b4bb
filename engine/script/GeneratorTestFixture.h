#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/CommandBase.h"
#include "engine/script/ScriptParser.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A generator whose keyword table a test can fill.
class TestScriptParser : public ScriptParser {
 public:
  using ScriptParser::ScriptParser;
  void setGenerator(const std::string& name, std::shared_ptr<CommandBase> generator) {
    commands[name] = std::move(generator);
  }
  bool hasGenerator(const std::string& name) const { return commands.count(name) > 0; }
  std::size_t generatorCount() const { return commands.size(); }
  const std::vector<std::string>& registeredNames() const { return mainVariables; }
};

// Generates the text of the element's "lua" attribute.
class LuaTextGenerator : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

// Generates what a test function returns; optionally repairs failures by
// replacing the element's lines with "-- repaired".
class FunctionGenerator final : public CommandBase {
 public:
  using Script = std::function<ScriptResult(FunctionGenerator&, pugi::xml_node&)>;
  explicit FunctionGenerator(Script script, bool repairs = false) : script(std::move(script)), repairs(repairs) {}
  ScriptResult getScript(std::string name, pugi::xml_node& element) override { return script(*this, element); }
  bool handleValidationFailure(ScriptResult& result, int firstLine, int lineCount,
                               const std::string& message) override;

  int repairCalls = 0;
  std::string lastMessage;

 private:
  Script script;
  bool repairs;
};

// A headless OGRE root whose group "General" holds a small code schema, an
// engine that only provides its Lua state (for the compile check), and the
// generator with a probe generator for the base's helpers.
class GeneratorTest : public ::testing::Test {
 protected:
  GeneratorTest();
  ~GeneratorTest() override;

  // Parses the text (offsets kept) and returns its root element.
  pugi::xml_node load(const std::string& xml);
  // The first element of the document, depth first, with that `id`.
  pugi::xml_node byId(const std::string& id);

  // Runs Lua in a fresh state with the standard libraries; returns the
  // error text, empty on success. `check` then reads the state.
  static std::string runLua(const std::string& program, const std::string& expression, std::string* value);
  // What the stock compiler says of a program ("" when it accepts it).
  std::string luacCheck(const std::string& program);
  // Runs a program in the stock interpreter; its output, and false when it
  // failed.
  bool runStockLua(const std::string& program, std::string& output);

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  TempDir media;
  std::unique_ptr<Zorvane3DEngine> engine;
  std::unique_ptr<TestScriptParser> parser;
  std::shared_ptr<LuaTextGenerator> probe;
  pugi::xml_document document;

  static const char* const kSchema;

 private:
  // Writes the program to a file, runs the tool on it and collects what it
  // prints; returns its exit status.
  int runTool(const std::string& tool, const std::string& arguments, const std::string& program, std::string& output);
};

}  // namespace Zorvane3D::Testing
