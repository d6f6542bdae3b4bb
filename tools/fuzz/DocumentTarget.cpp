// The game-document path: XML text as a user or an agent hands it in,
// checked against the code schema, loaded into the document store, turned
// into the game's Lua program, and that program compiled (not run). Text
// that does not parse must be refused; a generated program must compile.
#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptResult.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/QuietOgre.h"
#include "utils/storage/KnownFolders.h"

#include <lauxlib.h>
#include <lua.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace Zorvane3D::Fuzz {

namespace {

// The data files sit beside the program as media/, as in every build.
std::filesystem::path mediaFolder() { return KnownFolders::besideProgram("media"); }

// The generated program as the runtime would load it: text only, in a
// state with no library opened, so nothing of it runs.
std::optional<std::string> compileError(const std::string& program) {
  std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), &lua_close);
  if (!lua) return std::string("no Lua state");
  if (luaL_loadbufferx(lua.get(), program.data(), program.size(), "=generated", "t") == LUA_OK) return std::nullopt;
  const char* message = lua_tostring(lua.get(), -1);
  return std::string(message ? message : "(no message)");
}

class DocumentTarget final : public FuzzTarget {
 public:
  DocumentTarget() {
    // One schema for the check and the generator, as the script compiler
    // reads it.
    schema = CodeSchema::fromFile((mediaFolder() / "codeSchema.xml").string());
    parser = std::make_unique<ScriptParser>(schema);
  }

  ~DocumentTarget() override {
    ZrvSourceFiles::getInstance()->clear();
    parser.reset();
    schema.reset();
  }

  void run(std::string_view input) override {
    const std::string text(input);
    pugi::xml_document document;
    const bool parses = static_cast<bool>(document.load_buffer(text.data(), text.size()));
    const auto store = ZrvSourceFiles::getInstance();
    const bool loaded = store->updateSourceFile(text);
    if (!parses) {
      if (loaded) throw FuzzFailure("the store accepted text that does not parse");
      return;
    }
    if (!loaded) throw FuzzFailure("the store refused text that parses");
    SchemaValidator::validate(document.document_element(), *schema, 200);
    const ScriptResult result = parser->getScriptWithCodeBlocks(store->getMainSourceFile());
    if (const auto error = compileError(result.coroutineScript)) {
      throw FuzzFailure("the generated program does not compile: " + *error);
    }
  }

 private:
  QuietOgre ogre;
  std::shared_ptr<CodeSchema> schema;
  std::unique_ptr<ScriptParser> parser;
};

// Every command of the schema as tags, and its attribute names: documents
// are only interesting when they name what the generator knows.
std::vector<std::string> schemaTokens() {
  std::vector<std::string> tokens = {"<Quillmoor3D>", "</Quillmoor3D>", "<Level name=\"a\">", "</Level>", "/>", "\"",
                                     "=\"",           "<![CDATA[",      "]]>",                "<!--", "-->", "&amp;",
                                     "&lt;",          "&#0;",           "\n",                 "'",    "\\",  "]]",
                                     "--[[",          "]==]",           "0x",                 "1e309", "-1", "nan"};
  pugi::xml_document schema;
  if (!schema.load_file((mediaFolder() / "codeSchema.xml").c_str())) return tokens;
  std::set<std::string> attributes;
  for (const auto& command : schema.select_nodes("//commands/command")) {
    const std::string name = command.node().attribute("name").value();
    tokens.push_back("<" + name + " ");
    tokens.push_back("</" + name + ">");
    for (const auto& attribute : command.node().children("attribute")) {
      attributes.insert(std::string(" ") + attribute.attribute("name").value() + "=\"");
    }
  }
  tokens.insert(tokens.end(), attributes.begin(), attributes.end());
  return tokens;
}

}  // namespace

FuzzTargetInfo documentTarget() {
  return {"document", schemaTokens(), [] { return std::make_unique<DocumentTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
