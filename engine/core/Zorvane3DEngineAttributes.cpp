// The attribute bridge: attribute values edited in the document reach the
// running program's objects through its setAttribute and getAttribute.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/AppendingAttributes.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/models/ZrvModelBase.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/StringConversionUtils.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvLog.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace Zorvane3D {

namespace {

// The global Lua function `name`, or an empty reference.
LuaFunction globalFunction(lua_State* L, const char* name) {
  // An unset global comes back as nil, so the value is read as a plain LuaValue first and turned
  // into the empty reference that callers test with isNil.
  const auto value = LuaTable::globals(L).get<LuaValue>(name);
  if (value.isNil()) return {};
  // Declared before the push so that its scope covers it. The reference must be built while the
  // value is still on top of the stack, at index -1.
  LuaStackGuard stack(L);
  value.push(L);
  return LuaFunction(L, -1);
}

// Four decimals with a point whatever the process locale, trailing zeros
// and a bare point cut: 1.5000 is "1.5", 2.0000 is "2".
std::string scaleText(float scale) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  // The largest float needs 39 digits, a sign, the point and four decimals, 45 characters in all,
  // so the text is never cut.
  char buffer[64];
  // uselocale switches the calling thread only, so other threads keep their number format; the
  // previous locale returns right after the one call that needs the point.
  const locale_t previous = uselocale(cLocale);
  std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(scale));
  uselocale(previous);
  std::string text = buffer;
  // "inf" and "nan" have no point and pass unchanged. "10.0000" is cut to "10." and then "10": the
  // erase stops at the point, so zeros of the whole part survive.
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

// The type name picks the Lua type that the text becomes; a name not listed here passes the text
// on as a string. Exceptions end here as a log line and false.
bool Zorvane3DEngine::updateLuaAttribute(int xmlId, const std::string& attrName, const std::string& valueText,
                                         const std::string& type) {
  try {
    lua_State* L = lua.get();
    LuaValue value;
    if (type == "number") {
      value = LuaValue::make(L, StringConversionUtils::safeStod(valueText, 0));
    } else if (type == "int") {
      value = LuaValue::make(L, static_cast<LuaInteger>(StringConversionUtils::safeStoi(valueText, 0)));
    } else if (type == "boolean") {
      // The match is exact and case-sensitive: "True" or "yes" gives false.
      value = LuaValue::make(L, valueText == "1" || valueText == "true");
    } else {
      value = LuaValue::make(L, valueText);
    }
    return applyLuaAttribute(xmlId, attrName, value);
  } catch (const std::exception& error) {
    ZrvLog::message("C++ Exception updating Lua attribute " + attrName + ": " + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error updating Lua attribute " + attrName);
  }
  return false;
}

// Shared by updating and clearing. It catches nothing itself, so a new caller needs handlers like
// those of the two existing ones.
bool Zorvane3DEngine::applyLuaAttribute(int xmlId, const std::string& attrName, const LuaValue& value) {
  if (xmlId == -1) return false;
  // A member whose every write adds is made again from the document.
  CodeSchema* schema = scriptParser ? scriptParser->schema.get() : nullptr;
  // Tested before the object is looked up: for such a member the remake replaces the setAttribute
  // call, and its result is the answer.
  if (const pugi::xml_node element = AppendingAttributes::elementAppending(*this, schema, xmlId, attrName)) {
    return AppendingAttributes::remake2DObject(*this, element);
  }
  const LuaTable object = getLuaObjectByXmlId(xmlId);
  if (!object.isTableOrObject()) {
    ZrvLog::message("Lua object for xmlId " + std::to_string(xmlId) + " is invalid.");
    return false;
  }
  const LuaFunction setAttribute = globalFunction(lua.get(), "setAttribute");
  if (setAttribute.isNil()) {
    ZrvLog::message("Lua function 'setAttribute' not found.");
    return false;
  }
  if (const auto result = setAttribute.call(object, attrName, value); !result) {
    ZrvLog::message("Lua error updating attribute " + attrName + ": " + result.error);
    return false;
  }
  return true;
}

// Clearing sends an empty LuaValue down the same path as an update, so appending members are
// remade here too.
bool Zorvane3DEngine::clearLuaAttribute(int xmlId, const std::string& attrName) {
  try {
    return applyLuaAttribute(xmlId, attrName, LuaValue{});
  } catch (const std::exception& error) {
    ZrvLog::message("C++ Exception clearing Lua attribute " + attrName + ": " + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error clearing Lua attribute " + attrName);
  }
  return false;
}

// An empty string is the answer to every failure, so a caller cannot tell one from an attribute
// that is really empty.
std::string Zorvane3DEngine::getLuaAttribute(int xmlId, const std::string& attrName, const std::string& extra) {
  if (xmlId == -1) return {};
  try {
    const LuaTable object = getLuaObjectByXmlId(xmlId);
    if (!object.isTableOrObject()) {
      ZrvLog::message("Lua object for xmlId " + std::to_string(xmlId) + " is invalid.");
      return {};
    }
    const LuaFunction getAttribute = globalFunction(lua.get(), "getAttribute");
    if (getAttribute.isNil()) {
      ZrvLog::message("Lua function 'getAttribute' not found.");
      return {};
    }
    const auto result = getAttribute.call(object, attrName, extra);
    if (!result) {
      ZrvLog::message("Lua error getting attribute " + attrName + ": " + result.error);
      return {};
    }
    // Checked before front(), which is undefined on an empty vector. The throw lands in the
    // handlers below and is logged like other failures.
    if (result.values.empty()) throw LuaError("getAttribute returned nothing, a string was expected");
    return result.values.front().as<std::string>();
  } catch (const std::exception& error) {
    ZrvLog::message("C++ Exception getting Lua attribute " + attrName + ": " + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error getting Lua attribute " + attrName);
  }
  return {};
}

float Zorvane3DEngine::getObjectAutoScale(int xmlId) {
  // The cast gives null for a missing object as well as for one that is no model; both report 0.
  const auto* model = dynamic_cast<const ZrvModelBase*>(getObjByXmlId(xmlId));
  return model ? model->calculateAutoScale() : 0.0f;
}

bool Zorvane3DEngine::applyObjectAutoScale(int xmlId) {
  const float scale = getObjectAutoScale(xmlId);
  // Written as a negated comparison so that NaN is refused together with 0 and negative scales.
  if (!(scale > 0.0f) || !sourceFiles) return false;
  pugi::xml_node element = getXmlNodeById(xmlId);
  if (!element) return false;
  const std::string text = scaleText(scale);
  for (const char* attribute : {"scaleX", "scaleY", "scaleZ"}) {
    // The document and the running object get the same rounded text: a scale of 0.33333 is
    // "0.3333" in both.
    sourceFiles->setAttribute(element, attribute, text);
    updateLuaAttribute(xmlId, attribute, text, "number");
  }
  return true;
}

}  // namespace Zorvane3D
