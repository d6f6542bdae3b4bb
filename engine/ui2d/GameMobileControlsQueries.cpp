// The game-document questions that decide a mobile game's on-screen
// controls. They read the documents once per game start and change nothing.
#include "engine/document/ZrvSourceFiles.h"
#include "engine/ui2d/GameMobileControls.h"
#include "utils/core/ZrvLog.h"

#include <pugixml.hpp>

#include <unordered_set>

namespace Zorvane3D {

namespace {

// XPath compares these values as exact text, so case matters and an autoKeys of "true" does not
// match.
constexpr const char* kFirstPersonCamera = "//CameraController[@controllerType='firstPerson']";
constexpr const char* kAutoKeyVehicle = "//Vehicle[@autoKeys='1']";

void logKeysQuery(const std::string& line) { ZrvLog::message("GameMobileControls::getRequiredKeys: " + line); }

// Compares whole names with their case, so "up" counts as an ordinary key and can get a button.
bool isMovementKey(const std::string& key) { return key == "Up" || key == "Down" || key == "Left" || key == "Right"; }

}  // namespace

// Without source files or a main document the answer is no, so the questions built on this one
// then ask for no control.
bool GameMobileControls::mainDocumentMatches(const char* query) const {
  pugi::xml_document* document = sourceFiles ? sourceFiles->getMainSourceFile() : nullptr;
  return document && document->select_node(query);
}

bool GameMobileControls::hasExistingJoystickControls() const { return mainDocumentMatches("//Joystick"); }

bool GameMobileControls::hasExistingButtonControls() const { return mainDocumentMatches("//RoundButton"); }

bool GameMobileControls::needsJoystickForMovement() const {
  for (const char* query : {"//IfKey[@key='Up' or @key='Down' or @key='Left' or @key='Right']", kAutoKeyVehicle,
                            "//Character[@autoKeys='1']", kFirstPersonCamera}) {
    if (mainDocumentMatches(query)) return true;
  }
  return false;
}

bool GameMobileControls::needsJumpButton() const { return mainDocumentMatches(kFirstPersonCamera); }

bool GameMobileControls::needsHandbrakeButton() const { return mainDocumentMatches(kAutoKeyVehicle); }

// A vehicle's keys win over a first-person camera's.
std::string GameMobileControls::getMovementKeysMode() const {
  pugi::xml_document* document = sourceFiles ? sourceFiles->getMainSourceFile() : nullptr;
  if (!document) return {};
  if (const pugi::xpath_node vehicle = document->select_node(kAutoKeyVehicle)) {
    // The default stands in when the attribute is missing. Neither default here equals "Wasd
    // keys", so a document that names no mode leaves the joystick's keys alone.
    return vehicle.node().attribute("autoKeysMode").as_string("Direction keys");
  }
  if (const pugi::xpath_node camera = document->select_node(kFirstPersonCamera)) {
    return camera.node().attribute("keysMode").as_string("Wasd + Direction keys");
  }
  return {};
}

// Unlike the questions above, this one goes through the source files by name and not just the main
// document. The result keeps the order in which keys are met, which becomes the order of their
// buttons.
std::vector<std::string> GameMobileControls::getRequiredKeys() const {
  std::vector<std::string> keys;
  if (!sourceFiles) {
    logKeysQuery("sourceFiles is null");
    return keys;
  }
  const std::vector<std::string> names = sourceFiles->getSourceFileNames();
  logKeysQuery("Searching " + std::to_string(names.size()) + " source file(s)");
  std::unordered_set<std::string> seen;
  bool full = false;
  for (const std::string& name : names) {
    const std::string shownName = ZrvLog::printable(name);
    pugi::xml_document* document = sourceFiles->getSourceFile(name);
    if (!document) {
      logKeysQuery("sourceXml is null for file '" + shownName + "'");
      continue;
    }
    logKeysQuery("Searching source file '" + shownName + "'");
    // Elements without a key attribute are left out here; one with an empty value still comes
    // through and is skipped below.
    const pugi::xpath_node_set matches = document->select_nodes("//IfKey[@key]");
    logKeysQuery("Found " + std::to_string(matches.size()) + " IfKey nodes in file '" + shownName + "'");
    for (const pugi::xpath_node& match : matches) {
      const std::string key = match.node().attribute("key").as_string();
      const std::string shownKey = ZrvLog::printable(key);
      logKeysQuery("Processing IfKey with key='" + shownKey + "'");
      // The order of these tests matters. A repeated key is passed over even when the list is
      // full, but the limit comes before the movement test: after A to F, an "Up" ends the search
      // and a "G" behind it is never looked at.
      if (key.empty()) {
        logKeysQuery("Skipping empty keyName");
      } else if (seen.count(key)) {
        logKeysQuery("Skipping duplicate key '" + shownKey + "'");
      } else if (keys.size() >= static_cast<std::size_t>(kMaxButtons)) {
        logKeysQuery("Reached limit of 6 keys");
        full = true;
        // Leaves only the loop over this file's matches; the check after it ends the loop over
        // files.
        break;
      } else if (isMovementKey(key)) {
        logKeysQuery("Skipping movement key '" + shownKey + "'");
      } else {
        logKeysQuery("Adding key '" + shownKey + "' to list");
        keys.push_back(key);
        seen.insert(key);
      }
    }
    // Also true when a file's last match was the sixth key. The search then ends without the limit
    // message, and later files are not read.
    if (full || keys.size() >= static_cast<std::size_t>(kMaxButtons)) break;
  }
  logKeysQuery("Returning " + std::to_string(keys.size()) + " keys");
  return keys;
}

}  // namespace Zorvane3D
