/*
 * Turns a game document into one Lua program by looking up a generator for each element name.
 * getScript takes the lock, clears the names and locals of the last run, registers the names of
 * the whole document and then adds the parts of the program in order. The body of main.init comes
 * from parseBlock, which hands each child to parseXmlCommand; there the text is wrapped,
 * compile-checked and, if it fails, turned into comments, so that one bad element does not break
 * the rest. Errors travel upwards in the ScriptResult.
 */
#include "engine/script/ScriptParser.h"

#include "engine/commands/OwnLines.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvDocumentHost.h"
#include "engine/script/LuaChunkCheck.h"
#include "engine/script/LuaLocalBudget.h"
#include "engine/script/CommandBase.h"
#include "engine/script/ProtectedBlock.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/XmlTreeWalk.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>

#include <cstdio>
#include <stdexcept>

namespace Zorvane3D {

// Not owning: construct sets it, and the destructor or a failed construct clears it.
ScriptParser* ScriptParser::instance = nullptr;

namespace {

void logWarning(const std::string& line) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) {
    manager->logMessage(line, Ogre::LML_WARNING);
    return;
  }
  // Without an Ogre log manager the warning goes to stderr.
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The schema comes from the engine's resources.
Ogre::Root* engineRoot() {
  if (!ZrvDocumentHost::get()) throw std::runtime_error("ScriptParser needs the engine");
  return Ogre::Root::getSingletonPtr();
}

// A schema flag of a command that counts only when it is the integer 1.
bool commandFlagIsOne(CodeSchema& schema, const char* elementName, const char* flag) {
  try {
    const pugi::xml_attribute value = schema.getCommand(elementName).attribute(flag);
    // The text "true" reads as 0 here and does not count. A lookup that throws counts as a missing
    // flag.
    return value && value.as_int() == 1;
  } catch (...) {
    return false;
  }
}

// Blocks that reach outside the scene (saved values, the network) run only
// while the game plays: the schema marks them, one rule for all of them.
ProtectedBlock::Runs runsOf(CodeSchema& schema, const std::string& elementName) {
  return schema.isPlayOnly(elementName) ? ProtectedBlock::Runs::onlyInPlay : ProtectedBlock::Runs::always;
}

// Looser than commandFlagIsOne: the text "true" counts as well as "1".
bool commandFlagIsTrue(const pugi::xml_node& command, const char* flag) {
  const std::string value = command.attribute(flag).value();
  return value == "1" || value == "true";
}

}  // namespace

ScriptParser::ScriptParser() {
  construct([] { return std::make_shared<CodeSchema>(engineRoot()); });
}

ScriptParser::ScriptParser(Ogre::Root* root) {
  construct([root] { return std::make_shared<CodeSchema>(root); });
}

ScriptParser::ScriptParser(std::shared_ptr<CodeSchema> shared) {
  construct([&shared] {
    if (!shared) throw std::runtime_error("ScriptParser needs a code schema");
    return shared;
  });
}

// Takes a factory and not a schema, so that the schema is made after the single-instance check and
// inside the try block.
void ScriptParser::construct(const std::function<std::shared_ptr<CodeSchema>()>& makeSchema) {
  if (instance) throw std::runtime_error("Only one instance of ScriptParser allowed");
  // The generators and the validator made below ask for the instance.
  instance = this;
  try {
    schema = makeSchema();
    validator = std::make_unique<LuaChunkCheck>();
    locals = std::make_unique<LuaLocalBudget>(*schema);
    initLuaCommand();
  } catch (...) {
    // A constructor that throws gets no destructor call, so without this the pointer would dangle
    // and block every later parser.
    instance = nullptr;
    throw;
  }
}

ScriptParser::~ScriptParser() {
  if (instance == this) instance = nullptr;
}

ScriptParser* ScriptParser::getInstance() {
  if (!instance) throw std::runtime_error("ScriptParser not initialized");
  return instance;
}

ScriptParser::GenerationScope::GenerationScope(ScriptParser& owner) : parser(owner) { ++parser.openGenerationScopes; }

// The cache is keyed by node addresses, which a later change of the document can free and reuse,
// so it ends with the outermost scope. Inner scopes, such as the one parseXmlCommand opens under
// getScript, just lower the count.
ScriptParser::GenerationScope::~GenerationScope() {
  if (--parser.openGenerationScopes == 0) parser.scopes.clear();
}

// Returns the scope for `parent`, making and caching those of its ancestors on the way. The
// reference into the cache holds until the last GenerationScope closes.
const ContextInfo& ScriptParser::scopeBelow(pugi::xml_node parent,
                                            const std::function<ContextInfo(pugi::xml_node, const ContextInfo*)>& make) {
  if (openGenerationScopes == 0) throw std::logic_error("scopeBelow needs an open GenerationScope");
  if (!parent) return outermostScope;
  // The ancestors whose scopes are not known yet, nearest first.
  std::vector<pugi::xml_node> missing;
  const ContextInfo* known = &outermostScope;
  // Climbs to the nearest ancestor with a cached scope. If the root's is known and `parent` is B
  // inside A, `missing` ends up as B, A.
  for (pugi::xml_node at = parent; at; at = at.parent()) {
    const auto found = scopes.find(at.internal_object());
    if (found != scopes.end()) {
      known = found->second.get();
      break;
    }
    missing.push_back(at);
  }
  // Runs from the outermost missing node inwards, because `make` needs the enclosing scope: A is
  // made from the root's scope, then B from A's.
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    // The node without a parent gets null and not outermostScope.
    const bool outermost = !at->parent();
    // Held by pointer so that `known` and references already returned stay put while the map
    // grows.
    auto made = std::make_unique<ContextInfo>(make(*at, outermost ? nullptr : known));
    known = made.get();
    scopes[at->internal_object()] = std::move(made);
  }
  return *known;
}

// Generates one element, with whatever its generator adds from inside it. Standard exceptions
// become errors of the element, so a caller can go on with its siblings.
ScriptResult ScriptParser::parseXmlCommand(pugi::xml_node& node) {
  const GenerationScope scope(*this);
  ScriptResult result;
  // Documents come from outside: a hostile nesting depth must end in an
  // error, not in a stack overflow of the generator's recursion.
  const int maxDepth = schema->getMaxNestingDepth();
  // With a limit of 3, depths 0, 1 and 2 pass and a fourth nested element is refused.
  if (nestingDepth >= maxDepth) {
    result.errors.emplace_back(node, "Element nested more than " + std::to_string(maxDepth) +
                                         " levels deep (the code schema's maxNestingDepth); its content is left out");
    return result;
  }
  // Made after the check, so a refused element is not counted, and the count drops again on every
  // return and throw.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& value) : depth(++value) {}
    ~DepthGuard() { --depth; }
  } depthGuard(nestingDepth);
  const std::string elementName = node.name();
  const auto found = commands.find(elementName);
  // An unknown element leaves a log warning but no error in the result.
  if (found == commands.end()) {
    logWarning("Warning: Unsupported command '" + elementName + "' - skipping");
    return result;
  }
  CommandBase& generator = *found->second;
  try {
    const int firstLine = static_cast<int>(result.lines.size());
    ScriptResult element = generator.getScript(elementName, node);
    const std::int32_t sourceOffset = sourceOffsetOf(node);

    // A generator that filled in its own line records keeps them.
    if (!element.script.empty() && element.lines.empty()) {
      // One record per line; a last line without a line feed gets one. The
      // text is read into a local copy: the lines keep their own.
      std::string text;
      element.script.appendTo(text);
      std::size_t start = 0;
      // "a\n\nb" gives the records "a", "" and "b". A final line feed leaves `start` at the end of
      // the text and adds no empty record.
      while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        element.lines.push_back({text.substr(start, end - start), false, elementName, sourceOffset, ""});
        start = end + 1;
      }
      // Keeps the next element's text from joining this one's last line.
      if (text.back() != '\n') element.script += '\n';
    }
    // Text that is only comments (a generator's failure) needs no call.
    if (!element.script.empty() && !element.script.isChecked() && generator.runsAsBlock()) {
      ProtectedBlock::wrap(node, element, runsOf(*schema, elementName));
    }

    element.script.markElement();
    const std::size_t linesBefore = result.lines.size();
    result += std::move(element);
    const int count = static_cast<int>(result.lines.size() - linesBefore);
    // Text that cannot compile by itself goes back without the checked mark, as does an element
    // that added no lines.
    if (count < 1 || !generator.compilesAlone()) return result;
    if (validator->validateGenerated(result.script)) {
      result.script.markChecked();
      return result;
    }
    const std::string message = validator->getLastValidationError();
    // A generator that returns true has dealt with the failure itself, so no error is added and
    // nothing is commented out.
    if (generator.handleValidationFailure(result, firstLine, count, message)) return result;
    // Said as an error of the element too: the editor shows it where the
    // user looks, not only in the program's comments.
    result.errors.push_back(compileError(node, result.script, message));
    // Comes after compileError, which is handed the script while it still holds the failing text.
    // `count` limits the change to the lines this element added.
    result.commentOutLastNLines(count, message, elementName, sourceOffset);
    // Comments compile anywhere.
    result.script.markChecked();
  } catch (const std::exception& error) {
    result.errors.emplace_back(node, error.what());
  }
  return result;
}

// Adds the children that belong to one pass: 0 takes those marked parseFirst, 1 the unmarked ones
// and 2 those marked parseLast. A child with both marks is generated in pass 0 and again in pass
// 2. Document order holds within a pass.
void ScriptParser::parseChildrens(pugi::xml_node& node, ScriptResult& result, int pass) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    try {
      const bool first = shouldParseFirst(child);
      const bool last = shouldParseLast(child);
      const bool inPass = (pass == 0 && first) || (pass == 1 && !first && !last) || (pass == 2 && last);
      if (inPass) result += parseXmlCommand(child);
    } catch (const std::exception& error) {
      // Caught per child, so one failure does not drop the siblings after it.
      result.errors.emplace_back(child, error.what());
    }
  }
}

// The locals are declared ahead of the three passes, so they are in scope for every child
// whichever pass generates it.
void ScriptParser::parseBlock(pugi::xml_node& node, ScriptResult& result) {
  declareBlockLocals(node, result);
  for (int pass = 0; pass < 3; ++pass) parseChildrens(node, result, pass);
}

// The result lives outside the try block, so what was generated before a failure is kept beside
// the error.
ScriptResult ScriptParser::parseXmlChilds(pugi::xml_node& node) {
  ScriptResult result;
  try {
    parseBlock(node, result);
  } catch (const std::exception& error) {
    result.errors.emplace_back(node, error.what());
  }
  return result;
}

// Asks the generator of each direct child for a local it needs at the start of the block; an empty
// name means none. The budget then decides which declarations are written.
void ScriptParser::declareBlockLocals(pugi::xml_node& block, ScriptResult& result) {
  const GenerationScope scope(*this);
  std::vector<LuaLocalBudget::StartLocal> wanted;
  for (pugi::xml_node child : block.children()) {
    if (child.type() != pugi::node_element) continue;
    const auto found = commands.find(child.name());
    if (found == commands.end()) continue;
    std::string name = found->second->blockLocal(child);
    if (!name.empty()) wanted.push_back({child, std::move(name)});
  }
  if (wanted.empty()) return;
  // Each line is its element's, so what is said of the line leads to it.
  for (const LuaLocalBudget::StartLocal& local : locals->declareAtBlockStart(block, wanted)) {
    appendOwnLines(result, local.element, "local " + local.name + "\n");
  }
}

// Takes the same non-recursive mutex as getScript, so neither may be called from a generator that
// runs under one of them.
ScriptResult ScriptParser::parseSingleNode(pugi::xml_node& node) {
  const std::lock_guard<std::mutex> lock(mutex);
  ScriptResult result;
  // The element runs alone: no earlier sibling's locals are around it.
  locals->clear();
  // Judged as the game generates it: the objects its document names now
  // (one added or renamed since the last whole generation too) are names,
  // not texts. Added to what that generation registered, so arrays it
  // found, and a generation still running, keep theirs.
  pugi::xml_node document = node.root();
  collectAllGlobalNames(document);
  result += parseXmlCommand(node);
  reportErrors(node, result);
  return result;
}

// Adds one element as a coroutine block instead of plain lines. Unlike parseXmlCommand, it neither
// counts nesting depth nor splits the text into line records, and text that does not compile is
// kept as a commented block.
void ScriptParser::parseNodeToResult(pugi::xml_node& node, ScriptResult& result, bool) {
  const GenerationScope scope(*this);
  const std::string elementName = node.name();
  const auto found = commands.find(elementName);
  if (found == commands.end()) return;
  try {
    ScriptResult element = found->second->getScript(elementName, node);
    if (!element.script.empty()) {
      if (!element.script.isChecked() && found->second->runsAsBlock()) {
        element.script = ProtectedBlock::wrap(node, std::move(element.script), runsOf(*schema, elementName));
      }
      if (validator->validateGenerated(element.script)) {
        result.addCoroutineBlock(element.script);
      } else {
        const std::string message = validator->getLastValidationError();
        element.errors.push_back(compileError(node, element.script, message));
        result.addCommentedCoroutineBlock(element.script.str(), message, elementName);
      }
    }
    // Runs for empty text too, so the errors of a generator that produced nothing still reach the
    // caller.
    result.errors.insert(result.errors.end(), std::make_move_iterator(element.errors.begin()),
                         std::make_move_iterator(element.errors.end()));
  } catch (const std::exception& error) {
    result.errors.emplace_back(node, error.what());
  }
}

// Names are collected before any text is generated, so an element can refer to an object that
// stands later in the document. A null document still yields a program, with nothing from a
// document in main.init.
ScriptResult ScriptParser::getScript(pugi::xml_document* document) {
  const std::lock_guard<std::mutex> lock(mutex);
  const GenerationScope scope(*this);
  ScriptResult result;
  resetMainVaribles();
  locals->clear();
  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  collectAllGlobalNames(root);
  addLuaSettings(result);
  scanXmlForRuntimeFlags(root, result);
  addLuaFunctions(result);
  addProjectGuidSetup(result, root);
  addLuaMain(result, document);
  reportErrors(root, result);
  return result;
}

// The root's children become the body of main.init, which the program calls as soon as it is
// defined. _globalVarsMT is read when this text runs, so its definition has to come earlier in the
// program.
ScriptResult& ScriptParser::addLuaMain(ScriptResult& result, pugi::xml_document* document) {
  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  result.script +=
      "main = {}\n"
      "main.globalVars = {}\n"
      "setmetatable(main.globalVars, _globalVarsMT)\n"
      "main.globalVars.functions = {}\n"
      "main.init = function()\n";
  result += parseXmlChilds(root);
  result.script +=
      "end\n"
      "main.init()\n";
  return result;
}

bool ScriptParser::shouldParseFirst(pugi::xml_node& node) { return commandFlagIsOne(*schema, node.name(), "parseFirst"); }

bool ScriptParser::shouldParseLast(pugi::xml_node& node) { return commandFlagIsOne(*schema, node.name(), "parseLast"); }

std::string ScriptParser::GetCommandName(pugi::xml_node& node) { return node.name(); }

// The search starts at the node itself and the nearest Level wins. With no Level around the node
// the result is an empty string that has not gone through formatStringValue.
std::string ScriptParser::getNodeLevel(pugi::xml_node& node) {
  for (pugi::xml_node current = node; current; current = current.parent()) {
    if (std::string_view(current.name()) == "Level") {
      return ScriptUtils::formatStringValue(current.attribute("name").value());
    }
  }
  return "";
}

void ScriptParser::collectAllGlobalNames(pugi::xml_node& node) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    // The start node is not registered itself, but the walk still goes into its children.
    if (element == node || element.type() != pugi::node_element) return XmlTreeWalk::Step::Into;
    const std::string name = element.attribute("name").value();
    if (!name.empty()) {
      const pugi::xml_node command = schema->getCommand(element.name());
      if (command && commandFlagIsTrue(command, "isClassType")) {
        // The type is recorded even for a command marked noMainVariable. When two elements share a
        // name, the later one's type stays.
        mainVariableTypes[name] = element.name();
        if (!commandFlagIsTrue(command, "noMainVariable")) addMainVarible(name);
      }
    }
    return XmlTreeWalk::Step::Into;
  });
}

bool ScriptParser::isMainVarible(std::string name) {
  // Looks up the part before the first dot, so "door.x" counts when "door" is known; a name
  // without a dot is looked up whole.
  return mainVariableIndex.count(name.substr(0, name.find('.'))) > 0;
}

void ScriptParser::addMainVarible(std::string name) {
  // The second test finds a dotted name that was stored whole, which isMainVarible misses because
  // it looks up the part before the dot.
  if (isMainVarible(name) || mainVariableIndex.count(name) > 0) return;
  // The list keeps the order of first appearance and the index serves the lookups, so both must
  // change together.
  mainVariables.push_back(name);
  mainVariableIndex.insert(name);
}

std::string ScriptParser::getMainVariableType(const std::string& name) const {
  const auto found = mainVariableTypes.find(name);
  return found == mainVariableTypes.end() ? "" : found->second;
}

void ScriptParser::resetMainVaribles() {
  mainVariables.clear();
  mainVariableIndex.clear();
  mainVariableTypes.clear();
}

// Returns the value before the increment, so the first one after resetCounter is 1.
int ScriptParser::nextCounterValue() { return counter++; }

void ScriptParser::resetCounter() { counter = 1; }

}  // namespace Zorvane3D
