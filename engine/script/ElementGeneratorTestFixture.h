#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/CommandBase.h"
#include "engine/script/ScriptParser.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The generator with its real keyword table, plus test generators.
class ElementTestParser : public ScriptParser {
 public:
  using ScriptParser::ScriptParser;
  void setGenerator(const std::string& name, std::shared_ptr<CommandBase> generator) {
    commands[name] = std::move(generator);
  }
  CommandBase& generator(const std::string& name) { return *commands.at(name); }
  std::vector<std::string> keywords() const {
    std::vector<std::string> names;
    for (const auto& [name, generator] : commands) names.push_back(name);
    return names;
  }
};

// Generates the text of the element's "lua" attribute: a statement nested in
// an object or a shader parameter.
class ProbeGenerator final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

// A headless OGRE root whose group "General" holds a schema (a small one
// built here, or the one the programs ship), an engine that only provides
// its Lua state for the compile check, and the generator with two test
// generators: "Probe" and "Pending", a generator that fails.
class ElementGeneratorTest : public ::testing::Test {
 protected:
  ElementGeneratorTest() : ElementGeneratorTest(false) {}
  explicit ElementGeneratorTest(bool shippedSchema);
  ~ElementGeneratorTest() override;

  // Parses the text (offsets kept) and returns its root element.
  pugi::xml_node load(const std::string& xml);
  // The first element, depth first, with that `id`.
  pugi::xml_node byId(const std::string& id);

  // The element's own generator output; the text must pass the stock
  // compiler.
  ScriptResult generate(const std::string& elementId);
  // The generator's own text for the first element of `xml` (a
  // `Quillmoor3D` root is added); the text must pass the stock compiler.
  std::string elementScript(const std::string& xml);
  // The whole program of the loaded document; it must pass the stock
  // compiler.
  std::string program();
  // What the stock compiler says of a text ("" when it accepts it).
  std::string luacCheck(const std::string& text);

  // Runs the program after Lua stand-ins of the engine's types, which
  // record every property write and method call; returns the record, one
  // entry per write or call. Anything `print`ed (safeCall's error reports)
  // is recorded too, as "print ...". It runs as the edit view runs it:
  // `isRunning()` is false unless the program sets the global `playing`.
  std::vector<std::string> runWithMocks(const std::string& program);
  // Runs the program after the same stand-ins, with stand-in types of these
  // kinds as well, then returns what each expression gives (through
  // tostring). The stand-in save store keeps the names of each save in
  // `saved[value]` and hands each load a table of its names; the stand-in
  // shader manager keeps each parameter's name in `shaderParams[value]`
  // (the value as text); an object's last call of a method is kept as its
  // property "last_" + the method.
  std::vector<std::string> valuesAfterMocks(const std::string& program, const std::vector<std::string>& kinds,
                                            const std::vector<std::string>& expressions);

  // The lines of a text (a final line feed gives no empty last line).
  static std::vector<std::string> lines(const std::string& text);

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  TempDir media;
  std::unique_ptr<Zorvane3DEngine> engine;
  std::unique_ptr<ElementTestParser> parser;
  pugi::xml_document document;

  static const char* const kSchema;
};

}  // namespace Zorvane3D::Testing
