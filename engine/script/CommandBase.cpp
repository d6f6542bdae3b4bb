// Attributes and typed values of the command generator base.
#include "engine/script/CommandBase.h"

#include "engine/commands/OwnLines.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvDocumentHost.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptUtils.h"
#include "engine/script/StringConversionUtils.h"
#include "utils/storage/FileManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <unordered_map>

namespace Zorvane3D {

namespace {

// The order in which object attributes are generated: unlisted attributes
// first, then these in this order (sizes and texture before position,
// physics after it, rotations after physics, light settings last).
const std::vector<std::string>& attributeOrder() {
  static const std::vector<std::string> order = {
      "texture",         "bothSides",         "autoBothSides",     "scaleU",
      "scaleV",          "lightPicker",       "shadowType",        "characterHeight",
      "characterWidth",  "characterDepth",    "x",                 "y",
      "z",               "autoCenter",        "autoNormals",       "collisionWidth",
      "collisionHeight", "collisionDepth",    "polygonCollision",  "collisionShape",
      "static",          "mass",              "charictar",         "collision",
      "rotationX",       "rotationY",         "rotationZ",         "localRotationX",
      "localRotationY",  "localRotationZ",    "orientationX",      "orientationY",
      "orientationZ",    "orientationW",      "effectAllMaterials", "range",
      "innerAngle",      "outerAngle",        "castShadows",       "volumetricDensity",
      "volumetricQuality", "volumetricTexture", "volumetricNoiseEnabled", "volumetricNoiseScale",
      "volumetricNoiseSpeed", "volumetricAttenuation", "volumetricEnabled"};
  return order;
}

int attributePosition(const char* name) {
  static const std::unordered_map<std::string, int> positions = [] {
    std::unordered_map<std::string, int> map;
    const auto& order = attributeOrder();
    for (std::size_t i = 0; i < order.size(); ++i) map.emplace(order[i], static_cast<int>(i));
    return map;
  }();
  const auto found = positions.find(name);
  return found == positions.end() ? -1 : found->second;
}

// Whether `value` is one of the choices the schema attribute lists
// ("a|b|c").
bool listsChoice(const pugi::xml_node& attribute, std::string_view value) {
  const std::string_view choices = attribute.attribute("values").value();
  for (std::size_t start = 0; start <= choices.size();) {
    std::size_t end = choices.find('|', start);
    if (end == std::string_view::npos) end = choices.size();
    if (choices.substr(start, end - start) == value) return true;
    start = end + 1;
  }
  return false;
}

// Unlisted attributes first, by name; then the listed ones in list order.
bool comesBefore(int positionA, const char* nameA, int positionB, const char* nameB) {
  if (positionA >= 0 && positionB >= 0) return positionA < positionB;
  if (positionB >= 0) return true;
  if (positionA >= 0) return false;
  return std::string_view(nameA) < std::string_view(nameB);
}

}  // namespace

bool CommandBase::readsAsWholeNumber(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (text.empty()) return false;
  char* end = nullptr;
  strtod_l(text.c_str(), &end, cLocale);
  return end == text.c_str() + text.size();
}

CommandBase::CommandBase()
    : parser(ScriptParser::getInstance()), engine(ZrvDocumentHost::get()) {
  schema = parser->schema;
}

bool CommandBase::handleValidationFailure(ScriptResult&, int, int, const std::string&) { return false; }

int CommandBase::getCounter() { return parser->nextCounterValue(); }

std::string CommandBase::getStringAttribute(pugi::xml_node& element, const char* name, const std::string& fallback) {
  const char* value = element.attribute(name).value();
  return *value ? std::string(value) : fallback;
}

std::string CommandBase::getIntAttributeAsString(pugi::xml_node& element, const std::string& name, int fallback) {
  try {
    return std::to_string(element.attribute(name.c_str()).as_int(fallback));
  } catch (...) {
    return std::to_string(fallback);
  }
}

bool CommandBase::getBoolAttribute(pugi::xml_node& node, const char* name, bool fallback) {
  const char* text = node.attribute(name).value();
  if (!*text) return fallback;
  return std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0;
}

bool CommandBase::hasAttribute(pugi::xml_node& element, const std::string& name) {
  return static_cast<bool>(element.attribute(name.c_str()));
}

std::string CommandBase::getAttValue(pugi::xml_node& element, std::string name, std::string type,
                                     std::string fallback) {
  const pugi::xml_attribute attribute = element.attribute(name.c_str());
  return getValueByType(attribute ? std::string(attribute.value()) : fallback, type, false);
}

std::vector<pugi::xml_attribute> CommandBase::getNodeAttributes(pugi::xml_node& element) {
  // Each attribute's place is looked up once, not at every comparison; the
  // order is attributeSort's.
  struct Ranked {
    int position;
    pugi::xml_attribute attribute;
  };
  std::vector<Ranked> ranked;
  for (pugi::xml_attribute attribute : element.attributes()) ranked.push_back({attributePosition(attribute.name()), attribute});
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return comesBefore(a.position, a.attribute.name(), b.position, b.attribute.name());
  });
  std::vector<pugi::xml_attribute> attributes;
  attributes.reserve(ranked.size());
  for (const Ranked& entry : ranked) attributes.push_back(entry.attribute);
  return attributes;
}

bool CommandBase::attributeSort(const pugi::xml_attribute& a, const pugi::xml_attribute& b) {
  return comesBefore(attributePosition(a.name()), a.name(), attributePosition(b.name()), b.name());
}

std::string CommandBase::getValue(pugi::xml_node& element, const std::string& commandName,
                                  const std::string& attributeName, ParamType mode, const std::string& fallback) {
  const ScriptParser::GenerationScope scope(*parser);
  std::string type = schema->getAttributeType(commandName, attributeName);
  const ContextInfo& context = contextOf(element);
  pugi::xml_node schemaAttribute;

  // A comparison or assignment value takes the type of the property that
  // the element's `var` names.
  if (type == "pickerByType") {
    const std::string var = element.attribute("var").value();
    if (!var.empty()) {
      const std::size_t dot = var.rfind('.');
      const std::string owner = dot == std::string::npos ? "" : var.substr(0, dot);
      const std::string property = dot == std::string::npos ? var : var.substr(dot + 1);
      std::string ownerType = owner.empty() ? "" : parser->getMainVariableType(owner);
      if (ownerType.empty() && context.insideObject) ownerType = context.className;
      if (!ownerType.empty()) {
        const std::string propertyType = schema->getAttributeType(ownerType, property);
        if (!propertyType.empty() && propertyType != "pickerByType") type = propertyType;
        schemaAttribute = schema->getAttribute(ownerType, property);
      }
    }
  }

  const bool isString = isStringSchemaType(type);
  std::string value = element.attribute(attributeName.c_str()).value();
  if (value.empty()) {
    value = fallback;
    if (value.empty()) {
      const pugi::xml_node attributeNode = schema->getAttribute(commandName, attributeName);
      if (attributeNode) value = attributeNode.attribute("default").value();
    }
    if (value.empty()) return mode == Value && isString ? "\"\"" : "";
  }
  if (CodeSchema::isLiteral(schema->getAttribute(commandName, attributeName))) return luaStringLiteral(value);
  // A value typed as one quoted text is that text, not the text with its
  // quotes.
  if (mode == Value) {
    if (const std::optional<std::string> text = quotedText(value)) return luaStringLiteral(*text);
  }

  // A choice the schema lists is its text, whatever it holds: the keys
  // "Wasd + Direction keys" are no sum.
  if (mode == Value && isString && !value.empty() &&
      listsChoice(schemaAttribute ? schemaAttribute : schema->getAttribute(commandName, attributeName), value)) {
    return luaStringLiteral(value);
  }
  const std::string resolved = resolvePropertyReferences(value, element, commandName, attributeName, schemaAttribute);
  if (type.empty()) return resolved;

  bool isVariable = context.hasVariable(resolved) || parser->isMainVarible(resolved);
  if (isVariable) {
    // A typed main variable in an attribute that names an element
    // (valueStringLiteral: an object, a sound, a level) is the name itself.
    pugi::xml_node attributeNode = schemaAttribute ? schemaAttribute : schema->getAttribute(commandName, attributeName);
    if (getBoolAttribute(attributeNode, "valueStringLiteral", false) && !parser->getMainVariableType(resolved).empty()) {
      isVariable = false;
    }
  }

  const bool isExpr = isExpression(value);
  const bool modelPrefixed = resolved.rfind("model.", 0) == 0;
  if (mode == Value && !isVariable) {
    if (isString) {
      if (!modelPrefixed && !isExpr && resolved == value) return luaStringLiteral(resolved);
    } else if (type == "pickerByType" || type == "pickerPlus") {
      if (resolved == value && !isExpr && !modelPrefixed && !isNumeric(resolved)) return luaStringLiteral(resolved);
    }
  }
  if (readsAsWholeNumber(resolved)) return formatNumericForLua(StringConversionUtils::safeStod(resolved, 0));
  return resolved;
}

std::string CommandBase::getBoolValue(pugi::xml_node& element, const std::string& commandName,
                                      const std::string& attributeName, const std::string& fallback) {
  const std::string value = getValue(element, commandName, attributeName, Value, fallback);
  if (!value.empty()) return value == "1" || value == "true" || value == "\"true\"" ? "1" : "0";
  return fallback == "1" || fallback == "true" ? "1" : "0";
}

std::string CommandBase::getValueByType(std::string value, std::string type, bool assetReference) {
  if (assetReference) value = FileManager::resolveAssetCacheName(value);
  if (isStringSchemaType(type)) return luaStringLiteral(value);
  if (type == "boolean") return value == "1" || value == "true" ? "1" : "0";
  if (type == "int" && readsAsWholeNumber(value)) return std::to_string(StringConversionUtils::safeStoi(value, 0));
  if (type == "number" && value.size() <= 15 && readsAsWholeNumber(value)) {
    return formatNumericForLua(StringConversionUtils::safeStod(value, 0));
  }
  return value;
}

std::string CommandBase::luaStringLiteral(const std::string& text) { return "\"" + escapeQuotes(text) + "\""; }

std::string CommandBase::getValueByTypeWithPropertyResolution(std::string value, pugi::xml_node& element,
                                                              pugi::xml_node schemaAttribute, bool hasAssets) {
  const std::string type = getStringAttribute(schemaAttribute, "type", "");
  // Plain text as typed: a literal attribute, or one of the choices a text
  // attribute lists (the shape "Box" stays a shape beside a cube named Box).
  if (CodeSchema::isLiteral(schemaAttribute) || (isStringSchemaType(type) && listsChoice(schemaAttribute, value))) {
    return luaStringLiteral(value);
  }
  const std::string references = getStringAttribute(schemaAttribute, "referencesCommand", "");
  if (!references.empty() || !hasAssets) {
    return getValueByType(resolvePropertyReferences(value, element, schemaAttribute), type, false);
  }
  // An asset name is mapped to its cache name and never resolved.
  return getValueByType(value, type, true);
}

std::string CommandBase::formatNumericForLua(double value) {
  char buffer[512];
  std::to_chars_result written{};
  if (std::isfinite(value) && value == std::floor(value)) {
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
      return std::to_string(static_cast<long long>(value));
    }
    // Integral values beyond 64 bits: every digit, no fraction.
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  } else {
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  }
  return std::string(buffer, written.ptr);
}

std::string CommandBase::convertToLuaFloat(const std::string& text) {
  if (!text.empty() && text.find('.') == std::string::npos) return text + ".0";
  return text;
}

std::string CommandBase::escapeQuotes(std::string text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '"': escaped += "\\\""; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> CommandBase::quotedText(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  value = value.substr(first, value.find_last_not_of(" \t") - first + 1);
  const char quote = value.front();
  if (value.size() < 2 || (quote != '"' && quote != '\'')) return std::nullopt;
  std::string text;
  text.reserve(value.size());
  for (std::size_t at = 1; at < value.size(); ++at) {
    const char c = value[at];
    if (c == quote) {
      // The closing quote must be the value's last character.
      if (at + 1 != value.size()) return std::nullopt;
      return text;
    }
    if (c == '\\' && at + 1 < value.size() && (value[at + 1] == quote || value[at + 1] == '\\')) {
      text += value[++at];
      continue;
    }
    text += c;
  }
  return std::nullopt;
}

std::string CommandBase::removeQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool CommandBase::isStringSchemaType(const std::string& type) {
  return type == "string" || type == "color" || type == "picker" || type == "picture" || type == "code" ||
         type.find("Picker") != std::string::npos;
}

bool CommandBase::isNumeric(const std::string& text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  if (text[0] == '+' || text[0] == '-') start = 1;
  if (start == text.size()) return false;
  bool seenDot = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (seenDot) return false;
      seenDot = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

bool CommandBase::isExpression(const std::string& text) {
  if (text.empty()) return false;
  if (text.find_first_of("+*/") != std::string::npos) return true;
  const std::size_t minus = text.find('-');
  if (minus == std::string::npos) return text.find('.') != std::string::npos;
  // Hexadecimal words joined by minus signs are identifiers such as GUIDs.
  bool hexOnly = true;
  bool anyHexDigit = false;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      anyHexDigit = true;
    } else if (c != '-') {
      hexOnly = false;
      break;
    }
  }
  if (hexOnly && anyHexDigit) return false;
  if (minus != 0) return true;
  return !isNumeric(text);
}

std::string CommandBase::getClassName(pugi::xml_node& element, const std::string& prefix) {
  if (!element.parent()) return "main";
  const std::string name = getStringAttribute(element, "name", "");
  return ScriptUtils::luaGlobalName(name.empty() ? prefix + element.name() + std::to_string(getCounter())
                                                : prefix + name);
}

ScriptResult CommandBase::parseXmlChilds(pugi::xml_node& element, int passCount) {
  ScriptResult result;
  try {
    // The generator's own walk, taken as it is: no children give no text, so
    // a container around nothing stays empty and an object without children
    // gets exactly one empty line from its own append.
    if (passCount < 2) return parser->parseXmlChilds(element);
    parser->declareBlockLocals(element, result);
    for (int pass = 0; pass < passCount; ++pass) {
      for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) continue;
        const pugi::xml_node command = schema->getCommand(child.name());
        const int childPass = command ? command.attribute("pass").as_int(0) : 0;
        if (childPass == pass) result += parser->parseXmlCommand(child);
      }
    }
  } catch (const std::exception& error) {
    result.errors.emplace_back(element, error.what());
  }
  return result;
}

ScriptResult CommandBase::generateClosingOnFailure(pugi::xml_node& element, bool keepMade,
                                                  const std::function<void(ScriptResult&)>& generate) {
  ScriptResult result;
  std::string failure;
  try {
    generate(result);
    return result;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  if (keepMade) {
    result.errors.emplace_back(element, failure);
    return result;
  }
  // The made text holds the element's own lines between its children's;
  // one record per line of it, all named after the element, replaces the
  // children's records, which no longer stand for code that runs.
  std::string text;
  result.script.appendTo(text);
  ScriptResult closed;
  closed.errors = std::move(result.errors);
  appendOwnLines(closed, element, text);
  closed.commentOutLastNLines(static_cast<std::int32_t>(closed.lines.size()), failure, element.name(),
                              sourceOffsetOf(element));
  // Comments compile anywhere, and nothing in them can fail when it runs.
  closed.script.markChecked();
  closed.errors.emplace_back(element, failure);
  return closed;
}

}  // namespace Zorvane3D
