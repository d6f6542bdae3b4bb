#pragma once

#include "engine/script/ContextInfo.h"
#include "engine/script/ScriptResult.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

class CodeSchema;
class ScriptParser;
class ZrvDocumentHost;

// Base of every per-element Lua generator. One generator object serves every
// element of its element name and keeps no state between elements. It reads
// attributes, renders attribute texts as typed Lua values (rewriting the
// names in them into Lua references, except in the attributes the code
// schema marks literal), orders attributes, names generated classes,
// generates children pass by pass and answers questions about an element's
// place in the document.
class CommandBase {
 public:
  // How getValue treats an attribute's text: as Lua code that never becomes
  // a string literal, or as a typed value.
  enum ParamType : std::int32_t { Code = 0, Value = 1 };

  struct IdentifierMatch {
    std::string text;
    std::uint64_t position;
    std::uint64_t length;
  };

  // A property path split into the Lua expression that owns the property
  // and the property's name.
  struct PropertyTarget {
    std::string owner;
    std::string property;
  };

  // Needs the generator: generators are made while it is being built.
  CommandBase();
  CommandBase(const CommandBase&) = delete;
  CommandBase& operator=(const CommandBase&) = delete;

  // The Lua of one element; `name` is the element name it was found under.
  virtual ScriptResult getScript(std::string name, pugi::xml_node& element) = 0;
  // Called when the element's Lua does not compile; a generator that repairs
  // `result` returns true. `firstLine` is the number of line records before
  // the element, `lineCount` the number it added.
  virtual bool handleValidationFailure(ScriptResult& result, int firstLine, int lineCount,
                                       const std::string& message);
  // False for an element whose Lua only compiles inside its parent's (a
  // branch of a condition): it gets no check of its own, and the parent's
  // check judges it.
  virtual bool compilesAlone() const { return true; }
  // Whether the element's Lua runs in a protected call of its own (a
  // function), so that an error at run time costs only the element: false
  // where its Lua must stand in its parent's own scope (a branch of a
  // condition, a variable its siblings see, which protects its value
  // itself) or cannot fail (a comment).
  virtual bool runsAsBlock() const { return compilesAlone(); }
  // Whether the element's Lua holds its children's: false for a statement
  // whose children would be dropped, so the editor never puts blocks there.
  virtual bool takesChildren() const { return false; }
  // The Lua local the element declares in its parent's block, which the
  // block then declares at its start, so everything in the block reaches it
  // wherever the element stands (a function, which goes first, above all);
  // empty for none.
  virtual std::string blockLocal(pugi::xml_node&) { return ""; }

  // The generator's running counter, then advances it.
  int getCounter();

  // Attributes and typed values.
  std::string getStringAttribute(pugi::xml_node& element, const char* name, const std::string& fallback);
  std::string getIntAttributeAsString(pugi::xml_node& element, const std::string& name, int fallback);
  bool getBoolAttribute(pugi::xml_node& node, const char* name, bool fallback);
  bool hasAttribute(pugi::xml_node& element, const std::string& name);
  std::string getAttValue(pugi::xml_node& element, std::string name, std::string type, std::string fallback);
  std::vector<pugi::xml_attribute> getNodeAttributes(pugi::xml_node& element);
  static bool attributeSort(const pugi::xml_attribute& a, const pugi::xml_attribute& b);
  // The Lua of one attribute of a command. The text of an attribute the
  // schema marks literal is a Lua string in either mode, never read for
  // names; the mark of the element's own attribute counts, so the value of a
  // Set into a text property stays an expression.
  std::string getValue(pugi::xml_node& element, const std::string& commandName, const std::string& attributeName,
                       ParamType mode, const std::string& fallback);
  std::string getBoolValue(pugi::xml_node& element, const std::string& commandName, const std::string& attributeName,
                           const std::string& fallback);
  std::string getValueByType(std::string value, std::string type, bool assetReference);
  // The Lua string literal of any text: the running program reads back
  // exactly its bytes (quotes, backslashes, line breaks and "]]" included).
  static std::string luaStringLiteral(const std::string& text);
  // The Lua of one attribute of an object, by the schema attribute's type.
  // The text of a literal attribute, or one of the choices a text attribute
  // lists, is a Lua string as typed.
  std::string getValueByTypeWithPropertyResolution(std::string value, pugi::xml_node& element,
                                                   pugi::xml_node schemaAttribute, bool hasAssets);
  static std::string formatNumericForLua(double value);
  // Whether the C library's strtod reads the whole text, with "." as the
  // decimal point whatever the process locale.
  static bool readsAsWholeNumber(const std::string& text);
  static std::string convertToLuaFloat(const std::string& text);
  static std::string escapeQuotes(std::string text);
  // The text of a value that is one quoted text and nothing else ('Game
  // over', "Game over", blanks around allowed; a backslash before its quote
  // or another backslash stands for that character); nullopt for any other
  // value ('a' .. x is an expression).
  static std::optional<std::string> quotedText(std::string_view value);
  std::string removeQuotes(const std::string& text);
  static bool isStringSchemaType(const std::string& type);
  bool isNumeric(const std::string& text);
  bool isExpression(const std::string& text);
  std::string getClassName(pugi::xml_node& element, const std::string& prefix);
  ScriptResult parseXmlChilds(pugi::xml_node& element, int passCount);
  // Runs `generate` on a result of the element's own. When it fails, the
  // result is closed as the successful path closes it: every line made so
  // far keeps a record (own lines named after `element`, so an error found
  // later on them still leads to it) and, when `keepMade` is false, turns
  // into a comment under the failure, so no half-made code reaches the next
  // element. `keepMade` keeps the children's code when each child is whole.
  ScriptResult generateClosingOnFailure(pugi::xml_node& element, bool keepMade,
                                        const std::function<void(ScriptResult&)>& generate);

  // Expressions, identifiers and property references.
  std::vector<IdentifierMatch> extractIdentifiers(const std::string& text);
  bool isValidPropertyCandidate(const std::string& identifier);
  bool isPureLiteralText(const std::string& text, const ContextInfo& context);
  std::string handleDeltaTime(const std::string& text);
  std::string resolveDottedIdentifier(const std::string& identifier, const ContextInfo& context, bool quoteUnknown);
  std::string resolveIdentifier(const std::string& identifier, const ContextInfo& context, bool quoteUnknown);
  std::string resolveIdentifier(const std::string& identifier, const ContextInfo& context,
                                pugi::xml_node schemaAttribute, bool quoteUnknown);
  std::string resolvePropertyReferences(const std::string& text, pugi::xml_node& element);
  std::string resolvePropertyReferences(const std::string& text, pugi::xml_node& element,
                                        pugi::xml_node schemaAttribute);
  std::string resolvePropertyReferences(const std::string& text, pugi::xml_node& element,
                                        const std::string& commandName, const std::string& attributeName,
                                        pugi::xml_node schemaAttribute);
  std::string wrapNakedSymbolsInCallArgs(const std::string& text);
  std::string convertPlusToConcat(const std::string& text);
  std::string foldStrayEscapesIntoStrings(const std::string& text);
  std::string foldStringMethodDotCallsToColon(const std::string& text);
  PropertyTarget resolvePropertyTarget(const std::string& path, pugi::xml_node& element);
  bool isGlobalTarget(const std::string& target) const;
  bool isModelType(const std::string& elementName);
  bool isLocalVariable(const std::string& prefix, const std::string& name);
  bool isExpressionValid(const std::string& text);
  std::string replaceInString(const std::string& text, const std::string& word, const std::string& replacement);
  bool varEndsWith(pugi::xml_node& element, const std::string& suffix);

  // Conditions, context and event guards.
  ContextInfo analyzeContext(pugi::xml_node& element);
  // The same scope, held by the generator for the running generation (see
  // ScriptParser::GenerationScope); valid while that scope is open.
  const ContextInfo& contextOf(pugi::xml_node& element);
  void collectVariablesFromNode(pugi::xml_node& node, std::vector<std::string>& variables);
  std::string getConditionScript(pugi::xml_node& element, const std::string& attributeName);
  bool isInsideLoop(pugi::xml_node& element);
  static bool hasCameraManipulation(const pugi::xml_node& element);
  std::string getLoopSafeEventStart(const std::string& eventKey);

 protected:
  // Generators are owned through the keyword table's shared pointers, which
  // delete the concrete generator.
  ~CommandBase() = default;

  // The generator's own schema.
  std::shared_ptr<CodeSchema> schema;
  ScriptParser* parser;
  // The engine that hosts the generator; null without one (the script
  // compiler).
  ZrvDocumentHost* engine;

  // main.globalVars["name"], the name escaped.
  std::string globalReference(const std::string& name);

 private:
  std::string memberReference(const std::string& name);
  std::string resolveIdentifiersIn(const std::string& text, const ContextInfo& context,
                                   pugi::xml_node schemaAttribute);
};

}  // namespace Zorvane3D
