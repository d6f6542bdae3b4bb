#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace Zorvane3D {

// The editor's preferences: one JSON object with flat keys ("aiChatPanel.open"
// is one key) kept in the key-value store under "zrvEditor/settings". The
// store is read once, on first use, and then served from memory; every
// setter writes the whole document back, compact, sorted by key, in raw
// UTF-8. Members the editor does not know are kept and written back.
//
// Nothing here raises: a missing, unreadable or non-object document reads as
// empty; a missing key gives the caller's default; a wrongly typed member
// gives the default and one log line per read ("EditorSettings::getInt
// error: ..."); a failed write is logged in the setter's form and the new
// value stays in memory. A value that cannot be written at all (text that is
// not UTF-8) is refused with that log line and the previous value kept.
class EditorSettings {
 public:
  // A stored document nested deeper than this reads as empty: writing it
  // back would walk it recursively.
  static constexpr int kMaxNestingDepth = 64;

  static EditorSettings& getInstance();

  EditorSettings(const EditorSettings&) = delete;
  EditorSettings& operator=(const EditorSettings&) = delete;

  // Only a JSON boolean.
  bool getBool(const std::string& key, bool defaultValue);
  // A boolean (0 or 1), an integer, or a float truncated toward zero; a
  // number outside the int range gives the default and a log line.
  int getInt(const std::string& key, int defaultValue);
  // Only a JSON string.
  std::string getString(const std::string& key, const std::string& defaultValue);
  // Whether the key is present and holds a boolean. Never logs.
  bool isBool(const std::string& key);

  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);

  // Forgets the document in memory; the next call reads the store again.
  // Clearing the saved data calls it, or the next setter would write the
  // cleared settings back.
  void dropCache();

 private:
  EditorSettings();
  ~EditorSettings();

  template <class T, class Read>
  T read(const char* getter, const std::string& key, T defaultValue, Read convert);
  void write(const char* setter, const std::string& key, nlohmann::json value);
  nlohmann::json& cachedSettings();

  // Every call may come first and load the document, from any thread.
  std::mutex mutex;
  std::unique_ptr<nlohmann::json> cache;
};

}  // namespace Zorvane3D
