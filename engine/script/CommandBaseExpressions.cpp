// Expressions, identifiers and property references of the command generator
// base: the rewriting of the names in a typed value into Lua references.
#include "engine/script/CommandBase.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <unordered_set>

namespace Zorvane3D {

namespace {

// Finds one symbol standing alone as a call argument. The closing comma or parenthesis is only
// looked at, not consumed, so it can open the next match: in f(#,#) both symbols are found. The
// raw string needs its own delimiter because the pattern contains a parenthesis followed by a
// quote.
const std::regex& kNakedSymbolInArgs() {
  static const std::regex pattern(R"re(([,(])\s*([^\s\w,()"'\[\]\.\-+*/])\s*(?=[,)]))re");
  return pattern;
}

// Matches a backslash, a quote, one letter and a quote. This sequence arises when the n of an
// unquoted \n is taken for a name and put in quotes.
const std::regex& kStrayEscape() {
  static const std::regex pattern(R"re(\\"([a-zA-Z])")re");
  return pattern;
}

// Captures the receiver, either a global reference or a bare name, and the name called on it. In
// a.b.c( the match begins at b, since the parenthesis must directly follow the second name.
const std::regex& kPattern() {
  static const std::regex pattern(R"re((main\.globalVars\["[^"]+"\]|[a-zA-Z_][a-zA-Z0-9_]*)\.([a-zA-Z_][a-zA-Z0-9_]*)\()re");
  return pattern;
}

// Marks the bytes that lie in a string literal typed by the user, quotes
// included. A literal opens at a double or single quote and closes at the
// next quote of the same kind that no backslash precedes.
std::vector<bool> stringLiteralMask(const std::string& text) {
  std::vector<bool> inside(text.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char quote = text[i];
    if (quote != '"' && quote != '\'') continue;
    std::size_t end = i + 1;
    while (end < text.size() && !(text[end] == quote && text[end - 1] != '\\')) ++end;
    // Without a closing quote, end is the size of the text. The clamp keeps the fill inside the
    // vector, and the rest of the text counts as literal: in say "hi the bytes 4 to 6 are marked.
    const std::size_t last = std::min(end, text.size() - 1);
    std::fill(inside.begin() + static_cast<std::ptrdiff_t>(i), inside.begin() + static_cast<std::ptrdiff_t>(last) + 1,
              true);
    // Together with the loop's own increment this steps past the closing quote, which would
    // otherwise open a new literal.
    i = end;
  }
  return inside;
}

// Explicit ranges do not depend on the locale, and bytes beyond ASCII count as non-word, so they
// end a name.
bool isAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, optionally followed by a point and more digits.
bool isPlainNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isDigit(text[i])) ++i;
  // A digit must come first: "12" and "12.5" pass, while ".5", "-3" and the empty text do not.
  if (i == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != '.' || i + 1 == text.size()) return false;
  for (++i; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
  }
  return true;
}

// Four to eight lower-case hexadecimal digits: how a colour or an
// identifier fragment is written, never a name to resolve.
bool isHexWord(const std::string& text) {
  if (text.size() < 4 || text.size() > 8) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); });
}

// A "%" is "per second" when it follows a value (a number, a name or a
// closing bracket) and no operand follows it: "90%" and "speed% * 2" are
// rates, while "a % b" stays a remainder and "50% off" stays text.
bool percentMeansPerSecond(const std::string& text, std::size_t at) {
  // Spaces on both sides are skipped before judging. In "speed% * 2" the byte before is "d" and
  // the next one "*", which starts no operand, so it is a rate. In "a % b" the next one is "b", so
  // it is a remainder.
  std::size_t before = at;
  while (before > 0 && isSpaceChar(text[before - 1])) --before;
  if (before == 0) return false;
  const char previous = text[before - 1];
  if (!isAsciiWordChar(previous) && previous != '.' && previous != ')' && previous != ']') return false;
  std::size_t after = at + 1;
  while (after < text.size() && isSpaceChar(text[after])) ++after;
  if (after == text.size()) return true;
  const char next = text[after];
  return !isAsciiWordChar(next) && next != '"' && next != '\'' && next != '(' && next != '.';
}

// Without a dot, find returns npos and substr yields the whole name.
std::string firstPart(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

std::vector<CommandBase::IdentifierMatch> CommandBase::extractIdentifiers(const std::string& text) {
  // Dotted names (a.b.c) that start and end at word boundaries, left to
  // right: a name begins at a letter or underscore after a non-word byte.
  std::vector<IdentifierMatch> matches;
  std::size_t i = 0;
  while (i < text.size()) {
    // A letter right after a digit starts no name, so "10px" yields no match. Names inside string
    // literals are returned too; callers filter them by position.
    if (!isIdentifierStart(text[i]) || (i > 0 && isAsciiWordChar(text[i - 1]))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && isAsciiWordChar(text[i])) ++i;
    // A dot belongs to the name only when another name follows it. "a.5" gives just a, and the Lua
    // join a..b gives two separate matches, a and b.
    while (i + 1 < text.size() && text[i] == '.' && isIdentifierStart(text[i + 1])) {
      for (++i; i < text.size() && isAsciiWordChar(text[i]);) ++i;
    }
    matches.push_back({text.substr(start, i - start), static_cast<std::uint64_t>(start),
                       static_cast<std::uint64_t>(i - start)});
  }
  return matches;
}

bool CommandBase::isValidPropertyCandidate(const std::string& identifier) {
  // A reference that already starts at the model needs no further resolving.
  if (identifier.rfind("model.", 0) == 0) return false;
  if (schema->isGlobalCommand(identifier)) return false;
  return !isPlainNumber(identifier);
}

bool CommandBase::isPureLiteralText(const std::string& text, const ContextInfo& context) {
  // These characters mark a call, an index or arithmetic. A minus or slash does not, so a
  // hyphenated word can still pass as text.
  if (text.find_first_of("([+*") != std::string::npos) return false;
  const std::vector<bool> inLiteral = stringLiteralMask(text);
  for (const IdentifierMatch& match : extractIdentifiers(text)) {
    // Testing the first byte is enough: a match holds only word characters and dots, so no quote
    // can lie inside it.
    if (inLiteral[match.position]) continue;
    const std::string first = firstPart(match.text);
    // Only the part before the first dot decides, so one known name outside quotes makes the whole
    // value an expression.
    if (context.hasVariable(first) || parser->isMainVarible(first) || schema->isGlobalCommand(first)) {
      return false;
    }
  }
  return true;
}

std::string CommandBase::handleDeltaTime(const std::string& text) {
  const std::vector<bool> inLiteral = stringLiteralMask(text);
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The mask and the loop both refer to the unchanged input, so their positions agree. "90%"
    // becomes "90*engine.deltaTime". The result may be longer than the input, so callers compute
    // masks and matches anew from it.
    if (text[i] == '%' && !inLiteral[i] && percentMeansPerSecond(text, i)) {
      result += "*engine.deltaTime";
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string CommandBase::resolveDottedIdentifier(const std::string& identifier, const ContextInfo& context,
                                                 bool quoteUnknown) {
  const std::size_t dot = identifier.find('.');
  // An empty result means "not decided here", and resolveIdentifier then goes on with its rules
  // for plain names.
  if (dot == std::string::npos) return "";
  const std::string first = identifier.substr(0, dot);
  const std::string rest = identifier.substr(dot);
  if (first == "main") {
    const std::string tail = identifier.substr(dot + 1);
    // The "main." prefix is dropped: main.score becomes score when a variable of that name is in
    // scope, otherwise main.globalVars["score"].
    return context.hasVariable(tail) ? tail : globalReference(tail);
  }
  if (parser->isMainVarible(first) || !parser->getMainVariableType(first).empty()) {
    // The rest keeps its leading dot, so Door.x becomes main.globalVars["Door"].x.
    return globalReference(first) + rest;
  }
  if (context.hasVariable(first) || schema->isGlobalCommand(first)) return identifier;
  // With quoting on, an unknown owner may be plain text, so the caller gets to quote the whole
  // dotted name. With quoting off, the owner is taken for a global.
  if (quoteUnknown) return "";
  return globalReference(first) + rest;
}

std::string CommandBase::resolveIdentifier(const std::string& identifier, const ContextInfo& context,
                                           bool quoteUnknown) {
  // The order of the checks is the order of precedence for a plain name: a variable in scope hides
  // a global, and a global hides an attribute of the enclosing model.
  const std::string dotted = resolveDottedIdentifier(identifier, context, quoteUnknown);
  if (!dotted.empty()) return dotted;
  if (context.hasVariable(identifier)) return identifier;
  if (parser->isMainVarible(identifier)) return globalReference(identifier);
  if (context.insideObject && !context.className.empty() && schema->isAttributeExists(context.className, identifier)) {
    return memberReference(identifier);
  }
  // By now no variable, global or attribute has claimed the name. With quoting on it becomes a Lua
  // string, except for global commands and hex words. A variable called "face" was resolved above,
  // so the hex rule does not affect it.
  if (!schema->isGlobalCommand(identifier) && !isHexWord(identifier) && quoteUnknown) {
    return "\"" + identifier + "\"";
  }
  return identifier;
}

std::string CommandBase::resolveIdentifier(const std::string& identifier, const ContextInfo& context,
                                           pugi::xml_node schemaAttribute, bool quoteUnknown) {
  // For an attribute flagged as literal text, the name is returned before any lookup, even if a
  // variable has the same name.
  if (getBoolAttribute(schemaAttribute, "valueStringLiteral", false)) return identifier;
  return resolveIdentifier(identifier, context, quoteUnknown);
}

std::string CommandBase::resolvePropertyReferences(const std::string& text, pugi::xml_node& element) {
  // The callers of contextOf here open this scope first and keep it alive while they use the
  // reference that contextOf returns.
  const ScriptParser::GenerationScope scope(*parser);
  return resolveIdentifiersIn(text, contextOf(element), pugi::xml_node());
}

std::string CommandBase::resolvePropertyReferences(const std::string& text, pugi::xml_node& element,
                                                   pugi::xml_node schemaAttribute) {
  const ScriptParser::GenerationScope scope(*parser);
  return resolveIdentifiersIn(text, contextOf(element), schemaAttribute);
}

std::string CommandBase::resolveIdentifiersIn(const std::string& text, const ContextInfo& context,
                                              pugi::xml_node schemaAttribute) {
  // Rates are rewritten first because that changes the length of the text; the mask and the
  // matches must come from the rewritten string.
  std::string result = handleDeltaTime(text);
  const std::vector<bool> inLiteral = stringLiteralMask(result);
  const std::vector<IdentifierMatch> matches = extractIdentifiers(result);
  // From the last to the first, so earlier positions stay valid.
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    if (inLiteral[it->position] || !isValidPropertyCandidate(it->text)) continue;
    // Quoting is off on this path: an unknown plain name stays bare, and a dotted name with an
    // unknown owner becomes a global reference.
    const std::string resolved = resolveIdentifier(it->text, context, schemaAttribute, false);
    if (resolved != it->text) result.replace(it->position, it->length, resolved);
  }
  return result;
}

std::string CommandBase::resolvePropertyReferences(const std::string& text, pugi::xml_node& element,
                                                   const std::string& commandName, const std::string& attributeName,
                                                   pugi::xml_node schemaAttribute) {
  const ScriptParser::GenerationScope scope(*parser);
  const ContextInfo& context = contextOf(element);
  // An attribute node passed in takes precedence; the schema is searched by command and attribute
  // name only when it is empty.
  pugi::xml_node attributeNode = schemaAttribute ? schemaAttribute : schema->getAttribute(commandName, attributeName);

  if (getBoolAttribute(attributeNode, "valueStringLiteral", false)) {
    // A value that names a read-only attribute of the enclosing model is a reference to it,
    // although the attribute takes literal text. This must come before the check for pure text,
    // which could return the bare name.
    if (context.insideObject && !context.className.empty() &&
        schema->hasAttributeFlag(context.className, text, "readOnly")) {
      return memberReference(text);
    }
    // Pure text leaves before any rewriting, so "90%" stays as typed here and does not become a
    // rate.
    if (isPureLiteralText(text, context)) return text;
  }

  std::string result = handleDeltaTime(text);
  const std::vector<bool> inLiteral = stringLiteralMask(result);
  const std::vector<IdentifierMatch> matches = extractIdentifiers(result);
  // Judged on the typed text, not on the result, where a "*" may have been inserted for a rate.
  const bool quote = isExpression(text);

  // Only a value that is one name keeps the attribute's literal-text rule;
  // a plain variable without a recorded type is always a reference.
  pugi::xml_node node;
  // One match must cover the whole value: score qualifies, score + 1 does not. In other cases node
  // stays empty and the literal-text flag is not applied to single names within an expression.
  if (matches.size() == 1 && matches[0].position == 0 && matches[0].length == result.size()) {
    const std::string& name = matches[0].text;
    const bool untypedVariable = parser->isMainVarible(name) && parser->getMainVariableType(name).empty();
    if (!untypedVariable) node = attributeNode;
  }

  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    if (inLiteral[it->position] || !isValidPropertyCandidate(it->text)) continue;
    const std::string resolved = resolveIdentifier(it->text, context, node, quote);
    if (resolved != it->text) result.replace(it->position, it->length, resolved);
  }

  // These steps rely on the names being resolved. Quotes just added decide which "+" joins text,
  // and the colon step recognises finished global references. If n gets quoted, name + \n first
  // reads name + \"n", then name .. \"n" and finally name .. "\n", apart from how name itself
  // resolves.
  result = wrapNakedSymbolsInCallArgs(result);
  result = convertPlusToConcat(result);
  result = foldStrayEscapesIntoStrings(result);
  return foldStringMethodDotCallsToColon(result);
}

std::string CommandBase::wrapNakedSymbolsInCallArgs(const std::string& text) {
  // The pattern starts at a comma or an opening parenthesis, so text without either skips the
  // regex.
  if (text.find_first_of(",(") == std::string::npos) return text;
  return std::regex_replace(text, kNakedSymbolInArgs(), R"re($1"$2")re");
}

std::string CommandBase::convertPlusToConcat(const std::string& text) {
  // A "+" joins text when the group it stands in (the whole text, a
  // parenthesis or an index) holds a string literal, directly or in a
  // parenthesis inside it. An index never makes its surroundings text, and
  // a group without text keeps its additions: in "a" + b[i+1] and
  // "n: " + (n + 1) only the first "+" joins.
  struct Group {
    char opener;
    bool textual;
    // Positions are collected, not replaced at once, because the literal that makes a group
    // textual may come after the "+", as in a + "b".
    std::vector<std::size_t> pluses;
  };
  std::vector<bool> joins(text.size(), false);
  // The outermost group stands for the whole text and has no opening bracket.
  std::vector<Group> groups{{0, false, {}}};
  auto close = [&] {
    Group group = std::move(groups.back());
    groups.pop_back();
    if (group.textual) {
      for (std::size_t at : group.pluses) joins[at] = true;
    }
    // A textual parenthesis makes the group around it textual as well: in ("a" + b) + c both
    // additions become joins. An index keeps its text to itself.
    if (group.opener == '(' && group.textual && !groups.empty()) groups.back().textual = true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      groups.back().textual = true;
      std::size_t end = i + 1;
      while (end < text.size() && !(text[end] == c && text[end - 1] != '\\')) ++end;
      // Jumping to the closing quote keeps brackets and plus signs inside the literal from being
      // counted.
      i = end;
    } else if (c == '(' || c == '[') {
      groups.push_back({c, false, {}});
    } else if ((c == ')' || c == ']') && groups.size() > 1) {
      // A closing bracket is handled only while an inner group is open, so a surplus one cannot
      // remove the outermost group. Groups still open at the end of the text are closed after the
      // loop.
      close();
    } else if (c == '+') {
      groups.back().pluses.push_back(i);
    }
  }
  while (!groups.empty()) close();

  std::string result;
  result.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (joins[i]) {
      result += "..";
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string CommandBase::foldStrayEscapesIntoStrings(const std::string& text) {
  if (text.find("\\\"") == std::string::npos) return text;
  // The backslash moves inside the quotes, turning \"n" into "\n".
  return std::regex_replace(text, kStrayEscape(), R"re("\$1")re");
}

std::string CommandBase::foldStringMethodDotCallsToColon(const std::string& text) {
  // The method names of the schema's String command, read once per process.
  static const std::unordered_set<std::string> stringMethods = [this] {
    std::unordered_set<std::string> methods;
    for (pugi::xml_node attribute : schema->getCommand("String").children("attribute")) {
      const std::string name = attribute.attribute("name").value();
      const std::size_t paren = name.find('(');
      // Only entries written with a parenthesis count as methods, and the part before it is kept:
      // "upper(s)" would give "upper". Since the set is static, the schema of the first caller
      // fills it.
      if (paren != std::string::npos && paren > 0) methods.insert(name.substr(0, paren));
    }
    return methods;
  }();

  if (text.find('(') == std::string::npos || text.find('.') == std::string::npos) return text;
  std::string result;
  auto copiedUpTo = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPattern()); it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    result.append(copiedUpTo, match[0].first);
    const std::string receiver = match[1].str();
    const std::string method = match[2].str();
    // In Lua the colon passes the receiver as the first argument, which a method called on a
    // string value needs. A global command as receiver keeps its dot. With upper in the set,
    // main.globalVars["name"].upper( becomes main.globalVars["name"]:upper(.
    if (!schema->isGlobalCommand(receiver) && stringMethods.count(method) > 0) {
      result += receiver + ":" + method + "(";
    } else {
      result += match[0].str();
    }
    copiedUpTo = match[0].second;
  }
  // Copies what follows the last match, or the whole text if nothing matched.
  result.append(copiedUpTo, text.cend());
  return result;
}

CommandBase::PropertyTarget CommandBase::resolvePropertyTarget(const std::string& path, pugi::xml_node& element) {
  const ScriptParser::GenerationScope scope(*parser);
  PropertyTarget target;
  const ContextInfo& context = contextOf(element);
  // The last dot splits the path, so a.b.c has the owner a.b and the property c.
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    const std::string owner = path.substr(0, dot);
    target.property = path.substr(dot + 1);
    // A variable in scope or a global command is used as it stands; other owners are looked up
    // among the globals, so Door.x gives main.globalVars["Door"] and x.
    target.owner = context.hasVariable(owner) || isGlobalTarget(owner) ? owner : globalReference(owner);
    return target;
  }
  target.property = path;
  // A path without a dot means the enclosing model when its class has that attribute, and a global
  // otherwise.
  const bool ownAttribute = context.insideObject && !context.className.empty() &&
                            schema->isAttributeExists(context.className, path);
  target.owner = ownAttribute ? "model" : "main.globalVars";
  return target;
}

bool CommandBase::isGlobalTarget(const std::string& target) const {
  if (!schema || target.empty()) return false;
  return schema->isGlobalCommand(firstPart(target));
}

bool CommandBase::isModelType(const std::string& elementName) {
  // contextOf relies on this to decide where a new object begins. Names that are no command, such
  // as a plain grouping tag, are turned away before their category is read.
  if (!schema->isCommand(elementName)) return false;
  const std::string category = schema->getCommand(elementName).attribute("category").value();
  return category == "3D Models" || category == "2D Models";
}

bool CommandBase::isLocalVariable(const std::string& prefix, const std::string& name) {
  // Matches the owner and property that resolvePropertyTarget yields for a dotless path that is no
  // attribute of the enclosing model.
  return prefix == "main.globalVars" && name.find('.') == std::string::npos;
}

bool CommandBase::isExpressionValid(const std::string& text) {
  // Blank text is valid, and so is empty text, for which all_of is true.
  if (std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); })) {
    return true;
  }
  int parens = 0;
  int brackets = 0;
  char quote = 0;
  // Holds the last byte that is neither a space nor inside a literal, so "( * 2" is judged like
  // "(*2".
  char previous = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool escaped = i > 0 && text[i - 1] == '\\';
    if (quote) {
      if (c == quote && !escaped) {
        quote = 0;
        previous = c;
      }
      continue;
    }
    if ((c == '"' || c == '\'') && !escaped) {
      quote = c;
      previous = c;
      continue;
    }
    if (c == '(') {
      ++parens;
    } else if (c == ')') {
      // Failing at once catches ")(", whose counts would balance by the end.
      if (parens == 0) return false;
      --parens;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets == 0) return false;
      --brackets;
    } else if ((c == '+' || c == '*' || c == '/') && previous == '(') {
      // These operators lack a left operand here. The minus is not among them because it may be a
      // sign, as in (-x).
      return false;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) previous = c;
  }
  if (parens > 0 || brackets > 0) return false;
  const std::size_t last = text.find_last_not_of(" \t\n\r");
  if (last == std::string::npos) return true;
  const char end = text[last];
  // A trailing operator has no right operand, so "a +" is invalid; here the minus counts too.
  return end != '+' && end != '-' && end != '*' && end != '/';
}

std::string CommandBase::replaceInString(const std::string& text, const std::string& word,
                                         const std::string& replacement) {
  // The word goes into the pattern unescaped and "$" has a meaning in the replacement, so both
  // should be plain names. The word boundaries keep x from matching inside max.
  return std::regex_replace(text, std::regex("\\b" + word + "\\b"), replacement);
}

bool CommandBase::varEndsWith(pugi::xml_node& element, const std::string& suffix) {
  const std::string var = element.attribute("var").value();
  const std::string dotted = "." + suffix;
  if (var == suffix) return true;
  // The dot is part of the comparison: for the suffix x, Door.x matches but max does not.
  // Something must also stand before the dot.
  return var.size() > dotted.size() && var.compare(var.size() - dotted.size(), dotted.size(), dotted) == 0;
}

std::string CommandBase::globalReference(const std::string& name) {
  // Quotes in the name are escaped so that they do not end the Lua string key early.
  return "main.globalVars[\"" + escapeQuotes(name) + "\"]";
}

// Nothing is put between the two parts, so luaMemberAccess has to supply the dot or bracket
// itself.
std::string CommandBase::memberReference(const std::string& name) { return "model" + ScriptUtils::luaMemberAccess(name); }

}  // namespace Zorvane3D
