#pragma once

#include "engine/script/ContextInfo.h"
#include "engine/script/FrameClock.h"
#include "engine/script/Generator.h"
#include "engine/script/ScriptResult.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ogre {
class Root;
}

namespace Zorvane3D {

class LuaChunkCheck;
class LuaLocalBudget;
class CodeSchema;
class CommandBase;
class ZrvSourceFiles;

// Turns the game document into one Lua program. The one generator of the
// process owns the code schema and the keyword table, which maps each
// element name to its generator; it walks elements in three passes, asks
// each element's generator for Lua, compiles every element's Lua on its own
// (Lua that does not compile is repaired by its generator or commented out)
// and records the names of the document's objects for name resolution.
//
// Main thread only. getScript, parseSingleNode, startIncrementalParsing and
// getScriptWithCodeBlocks hold the generator's mutex; the operations they
// call take no lock.
class ScriptParser {
 public:
  // One frame-budgeted generation in progress.
  struct IncrementalParsingState {
    // Not owned. Its top-level elements are walked across frames, so the
    // generation is abandoned as soon as the document store reports that
    // elements may have left its documents (removal, reload, undo).
    pugi::xml_document* doc = nullptr;
    ScriptResult result;
    std::int32_t total = 0;
    std::int32_t processed = 0;
    std::function<void(ScriptResult)> onComplete;
    std::function<void(float)> onProgress;
    std::shared_ptr<ZrvSourceFiles> store;
    std::uint64_t storeEpoch = 0;
  };

  // The schema is read through the engine's OGRE root; the engine must exist.
  ScriptParser();
  // The schema is read through the given root.
  explicit ScriptParser(Ogre::Root* root);
  // Shares a schema already read.
  explicit ScriptParser(std::shared_ptr<CodeSchema> schema);
  ~ScriptParser();
  ScriptParser(const ScriptParser&) = delete;
  ScriptParser& operator=(const ScriptParser&) = delete;

  // Throws "ScriptParser not initialized" while no generator exists.
  static ScriptParser* getInstance();
  const std::shared_ptr<CodeSchema>& getCodeSchema() const { return schema; }

  // What the generator learns about a document while generating it (the
  // scopes of its elements) is kept while at least one scope is open and
  // dropped when the outermost closes: generators only read the document,
  // but it may change between generations.
  class GenerationScope {
   public:
    explicit GenerationScope(ScriptParser& parser);
    ~GenerationScope();
    GenerationScope(const GenerationScope&) = delete;
    GenerationScope& operator=(const GenerationScope&) = delete;

   private:
    ScriptParser& parser;
  };
  // The scope of the children of `parent`, made by `make(parent, scope of
  // parent's own parent or null)` once per open generation scope. Iterative
  // over the ancestors, however deep.
  const ContextInfo& scopeBelow(pugi::xml_node parent,
                                const std::function<ContextInfo(pugi::xml_node, const ContextInfo*)>& make);

  // Fills the keyword table; called again, it replaces every generator.
  void initLuaCommand();
  // Whether an element of this name may hold child elements: its generator
  // writes their Lua. A name without a generator of its own (the shader
  // stages, whose parent writes them) counts as taking children.
  bool takesChildren(const std::string& command) const;
  // Whether the block editor may put a `child` element into a `parent`
  // element: the parent takes children and the schema's nesting rules allow
  // it. The one check of drag, drop and paste, so what one allows the
  // others allow and the generator writes.
  bool mayHold(const std::string& parent, const std::string& child) const;

  // Generation.
  ScriptResult parseXmlCommand(pugi::xml_node& node);
  void parseChildrens(pugi::xml_node& node, ScriptResult& result, int pass);
  // The block's children in their three passes, after the locals they
  // declare (`declareBlockLocals`).
  void parseBlock(pugi::xml_node& node, ScriptResult& result);
  ScriptResult parseXmlChilds(pugi::xml_node& node);
  // Appends the "local" lines with which the block's text begins: one for
  // each name its children declare (`CommandBase::blockLocal`), first come
  // first, so a function, which its pass puts first, and every other child
  // reach the block's variables whatever their order.
  void declareBlockLocals(pugi::xml_node& block, ScriptResult& result);
  // One element alone (a live run, the editor's check of an edit), as the
  // whole game generates it: the names of the objects of its document are
  // registered first.
  ScriptResult parseSingleNode(pugi::xml_node& node);
  void parseNodeToResult(pugi::xml_node& node, ScriptResult& result, bool flag);
  ScriptResult getScript(pugi::xml_document* document);
  ScriptResult& addLuaMain(ScriptResult& result, pugi::xml_document* document);

  // The coroutine form of the program, generated a top-level element at a
  // time within a per-frame budget. onComplete receives the program from
  // inside the slice that finishes it; a generation that is stopped,
  // replaced or abandoned never calls its callbacks.
  void startIncrementalParsing(pugi::xml_document* document, std::function<void(ScriptResult)> onComplete,
                               std::function<void(float)> onProgress);
  // Generates elements until `maxTimeMs` have passed (at least one); true
  // while work remains.
  bool processParsingFrame(int maxTimeMs);
  Generator<int> createParsingCoroutine();
  bool isParsingInProgress() const;
  float getParsingProgress() const;
  void stopIncrementalParsing();
  void finalizeParsingResult(ScriptResult& result);
  void parseChildrensAsCoroutine(pugi::xml_node& node, ScriptResult& result, int pass);
  void addLuaMainWithCoroutine(ScriptResult& result, pugi::xml_document* document);
  // The clock of the generation budget; the steady clock unless replaced.
  void setClock(FrameClock clock);

  // The same coroutine form in one call (the script compiler's output), and
  // the per-element code-block form.
  ScriptResult getScriptWithCodeBlocks(pugi::xml_document* document);
  // The same, with each element's compile check on a second thread beside
  // the generation. Should any fail, the document is generated again with
  // the checks in line, which comment the failing elements out: the result
  // is the one `getScriptWithCodeBlocks` gives.
  ScriptResult getScriptWithCodeBlocksCheckedAside(pugi::xml_document* document);
  ScriptResult parseXmlCommandAsCodeBlock(pugi::xml_node& node);
  void parseChildrensAsCodeBlocks(pugi::xml_node& node, ScriptResult& result, int pass);
  void addLuaMainWithCodeBlocks(ScriptResult& result, pugi::xml_document* document);
  bool shouldParseFirst(pugi::xml_node& node);
  bool shouldParseLast(pugi::xml_node& node);
  std::string GetCommandName(pugi::xml_node& node);
  // The level an element lies in, escaped for a Lua string; empty outside
  // every level.
  std::string getNodeLevel(pugi::xml_node& node);

  // Main variables: the names of the document's objects and arrays.
  void collectAllGlobalNames(pugi::xml_node& node);
  bool isMainVarible(std::string name);
  void addMainVarible(std::string name);
  std::string getMainVariableType(const std::string& name) const;
  void resetMainVaribles();

  // The locals that the elements of the running generation declare.
  LuaLocalBudget& localBudget() { return *locals; }

  // The running counter that numbers generated names: its value, then it
  // advances. It is never reset during a game, only when the engine clears.
  int nextCounterValue();
  void resetCounter();

  // The program prelude and the coroutine set-up.
  void addLuaSettings(ScriptResult& result);
  void handleLuaNilConditions(ScriptResult& result);
  void scanXmlForRuntimeFlags(const pugi::xml_node& root, ScriptResult& result);
  void addLuaFunctions(ScriptResult& result);
  void addLuaSetAttributeFunction(ScriptResult& result);
  void addLuaGetAttributeFunction(ScriptResult& result);
  void addPCallFunction(ScriptResult& result);
  void addLuaArrayHelpers(ScriptResult& result);
  void addProjectGuidSetup(ScriptResult& result, const pugi::xml_node& root);
  std::string getPreservedGlobalsScript();
  std::string getRestoreGlobalsFunction();
  std::string getResumeCoroutineFunction();
  std::string getCoroutineSetupScript();

  // Errors.
  // Logs each of the result's errors once, at critical level as the running
  // game's script errors are, naming its block (ScriptErrorLine).
  void handleErrors(ScriptResult& result);
  bool validateAndRecover(ScriptResult& result, const std::string& commandName, int sourceOffset);
  // The error of an element whose Lua `text` failed the compile check with
  // Lua's `message`: the message without the chunk and line in front, and
  // the element's attribute that broke the text where that can be told (a
  // number or int attribute whose value is no Lua expression, else the
  // attribute whose value the failing line holds, the longest).
  ScriptError compileError(pugi::xml_node& element, const ScriptText& text, const std::string& message);
  // Told at the end of every generation of the document or of one element
  // (getScript, parseSingleNode, the frame-budgeted and the one-call
  // coroutine forms) with the element it covered (the root element for a
  // whole document) and every error met under it, whose nodes are valid
  // during the call only. A pass whose checks ran aside and failed, and so
  // is generated again, is not told. One listener; empty tells nobody.
  using ErrorsListener = std::function<void(pugi::xml_node scope, const std::vector<ScriptError>& errors)>;
  void setErrorsListener(ErrorsListener listener) { errorsListener = std::move(listener); }

  std::shared_ptr<CodeSchema> schema;

 protected:
  std::unique_ptr<LuaChunkCheck> validator;
  std::unique_ptr<LuaLocalBudget> locals;
  std::vector<std::string> mainVariables;
  std::unordered_map<std::string, std::string> mainVariableTypes;
  std::unordered_map<std::string, std::shared_ptr<CommandBase>> commands;
  std::mutex mutex;
  std::int32_t counter = 1;
  std::unique_ptr<IncrementalParsingState> incrementalState;
  std::unique_ptr<Generator<int>> parsingCoroutine;

 private:
  void construct(const std::function<std::shared_ptr<CodeSchema>()>& makeSchema);
  // Sections 1 to 5 of the coroutine form, for the root element.
  std::string coroutinePrelude(const pugi::xml_node& root);
  // Whether a child belongs to a pass: 0 parse-first commands, 1 the
  // others, 2 parse-last commands.
  bool belongsToPass(pugi::xml_node& node, int pass);
  // The root's block locals at the start of the coroutine form's body.
  void declareRootLocals(pugi::xml_node& root, ScriptResult& result);
  bool documentChangedDuringGeneration() const;
  std::string failedAttribute(const pugi::xml_node& element, std::string_view line);
  // The end of a generation: the names of functions within `scope` that no
  // Function holds join its errors (FunctionNameCheck), which are logged
  // (handleErrors) and told to the errors listener, unless the pass was
  // checked aside.
  void reportErrors(pugi::xml_node scope, ScriptResult& result);

  // Moves on with every start and stop, so a slice can tell that a callback
  // replaced or ended the generation it was running.
  std::uint64_t generationSerial = 0;
  FrameClock clock = steadyFrameClock();
  ErrorsListener errorsListener;

  // The registered names, for constant-time look-ups.
  std::unordered_set<std::string> mainVariableIndex;

  // Elements being generated inside each other right now; the schema states
  // how many may be.
  int nestingDepth = 0;

  int openGenerationScopes = 0;
  std::unordered_map<const void*, std::unique_ptr<ContextInfo>> scopes;
  ContextInfo outermostScope;

  static ScriptParser* instance;
};

}  // namespace Zorvane3D
