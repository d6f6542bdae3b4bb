/*
 * Keeps the editor's preferences as one JSON object in memory, loaded from the key-value store on
 * first use and saved whole by each setter. The typed getters share one read path that looks up
 * the member, converts it and turns a failure into the default and a log line. The setters share
 * one write path that changes the document, serialises it and then saves it. Both hold the same
 * mutex while they touch the document and log only after releasing it.
 */
#include "editor/shell/EditorSettings.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Zorvane3D {

namespace {

using Json = nlohmann::json;

constexpr const char* kStoreKey = "zrvEditor/settings";

// Strict JSON without comments; anything but an object, and an object nested
// too deeply, is an empty document. Not logged: the stored text stays until
// the next save replaces it.
Json loadAll() {
  std::string text;
  if (!DataPersist::LoadPersistText(kStoreKey, text) || text.empty()) {
    return Json::object();
  }
  bool tooDeep = false;
  // Values below the limit are dropped while parsing, so a deep document
  // costs no memory for its depth.
  const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    // The outermost container has depth 0, so with a limit of 64 the 65th level is the first one
    // refused.
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= EditorSettings::kMaxNestingDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  // Without exceptions a syntax error yields a discarded value, which is not an object and so ends
  // in the same empty document.
  Json parsed = Json::parse(text, limitDepth, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  // The flag needs its own test: dropping the deep part can leave a valid object, and the next
  // save would then store it without that part.
  if (tooDeep || !parsed.is_object()) {
    return Json::object();
  }
  return parsed;
}

// Range checks come before the final conversion, which would otherwise narrow silently.
int toInt(const Json& value) {
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  if (value.is_number_float()) {
    // Truncating first lets 2147483647.9 pass as 2147483647. The negated comparison would refuse
    // NaN too, and casting a double outside the range would be undefined.
    const double truncated = std::trunc(value.get<double>());
    if (!(truncated >= lowest && truncated <= highest)) {
      throw std::out_of_range("number out of range for an int");
    }
    return static_cast<int>(truncated);
  }
  // Unsigned values also count as integers for the library, so they must be tested first:
  // 18446744073709551615 read as a signed 64-bit number would become -1 and pass.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest)) {
      throw std::out_of_range("number out of range for an int");
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < static_cast<std::int64_t>(lowest) || number > static_cast<std::int64_t>(highest)) {
      throw std::out_of_range("number out of range for an int");
    }
  }
  // Booleans read as 0 and 1; other types raise the library's type error.
  return value.get<int>();
}

void logError(const char* operation, const std::string& reason) {
  ZrvLog::message(std::string("EditorSettings::") + operation + " error: " + reason);
}

}  // namespace

// Defined here because the header only forward-declares the JSON type, and destroying the cache
// needs it complete.
EditorSettings::EditorSettings() = default;
EditorSettings::~EditorSettings() = default;

EditorSettings& EditorSettings::getInstance() {
  static EditorSettings instance;
  return instance;
}

// The caller must hold the mutex. An empty document also counts as loaded, so a store without an
// entry is not read again; the reference is good until dropCache.
Json& EditorSettings::cachedSettings() {
  if (!cache) {
    cache = std::make_unique<Json>(loadAll());
  }
  return *cache;
}

// The converter reports a wrong type by throwing. A missing key returns before any conversion and
// is not logged.
template <class T, class Read>
T EditorSettings::read(const char* getter, const std::string& key, T defaultValue, Read convert) {
  std::string error;
  {
    std::lock_guard lock(mutex);
    try {
      const Json& document = cachedSettings();
      const auto member = document.find(key);
      if (member == document.end()) {
        return defaultValue;
      }
      return convert(*member);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
  }
  logError(getter, error);
  return defaultValue;
}

bool EditorSettings::getBool(const std::string& key, bool defaultValue) {
  return read("getBool", key, defaultValue, [](const Json& value) { return value.get<bool>(); });
}

int EditorSettings::getInt(const std::string& key, int defaultValue) {
  return read("getInt", key, defaultValue, toInt);
}

std::string EditorSettings::getString(const std::string& key, const std::string& defaultValue) {
  return read("getString", key, defaultValue, [](const Json& value) { return value.get<std::string>(); });
}

bool EditorSettings::isBool(const std::string& key) {
  std::lock_guard lock(mutex);
  try {
    const Json& document = cachedSettings();
    const auto member = document.find(key);
    return member != document.end() && member->is_boolean();
  } catch (...) {
    return false;
  }
}

void EditorSettings::write(const char* setter, const std::string& key, Json value) {
  std::string error;
  {
    std::lock_guard lock(mutex);
    try {
      Json& document = cachedSettings();
      // Empty means the key was absent, which decides below whether a refused value is undone by
      // restoring the old one or by erasing the key.
      std::optional<Json> previous;
      if (const auto member = document.find(key); member != document.end()) {
        previous = std::move(*member);
      }
      document[key] = std::move(value);
      std::string text;
      try {
        text = document.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
      } catch (...) {
        // A key or text that is not UTF-8 could never be saved, and kept in
        // memory it would make every later save fail as well.
        if (previous) {
          document[key] = std::move(*previous);
        } else {
          document.erase(key);
        }
        throw;
      }
      // Unlike a failed dump, a failed save is not undone, so the next successful setter stores
      // this value as well.
      if (!DataPersist::SavePersistText(kStoreKey, text)) {
        error = std::string("the settings could not be written to the store entry ") + kStoreKey;
      }
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
  }
  if (!error.empty()) {
    logError(setter, error);
  }
}

void EditorSettings::setBool(const std::string& key, bool value) { write("setBool", key, value); }

void EditorSettings::setInt(const std::string& key, int value) { write("setInt", key, value); }

void EditorSettings::setString(const std::string& key, const std::string& value) { write("setString", key, value); }

void EditorSettings::dropCache() {
  std::lock_guard lock(mutex);
  cache.reset();
}

}  // namespace Zorvane3D
