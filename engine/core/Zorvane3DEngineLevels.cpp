// Levels: the known level names, the current level, and switching between
// them (objects of other levels leave the scene and their loops wait); what
// feeds the names, and a level's rename.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <utility>

namespace Zorvane3D {

void Zorvane3DEngine::setLevel(std::string name) {
  if (name == curLevel && enteredLevels.contains(name)) return;
  if (!isLevelExists(name)) {
    ZrvLog::message("Warning: Level " + name + " does not exist.");
    return;
  }
  ZrvLog::message("Setting level: " + name);
  curLevel = name;
  enteredLevels.insert(name);
  // A copy: an object's scene change may register or drop others.
  const std::vector<std::shared_ptr<ZrvBase3D>> objects(objectList.begin(), objectList.end());
  for (const auto& object : objects) {
    if (!object) continue;
    if (object->hasLevel() && object->getLevel() != name) {
      object->removeFromScene();
    } else {
      object->addToScene(nullptr);
    }
  }
  for (auto& loop : loopFunctions) {
    const auto owner = loop.owner.lock();
    if (owner && owner->hasLevel()) loop.suspended = owner->getLevel() != name;
  }
}

void Zorvane3DEngine::incrementLevel() {
  if (levelNames.empty()) {
    setLevel("");
    return;
  }
  const auto current = std::find(levelNames.begin(), levelNames.end(), curLevel);
  if (current == levelNames.end() || std::next(current) == levelNames.end()) {
    setLevel(levelNames.front());
  } else {
    setLevel(*std::next(current));
  }
}

void Zorvane3DEngine::addEditorLevel(std::string name) {
  if (!addLevelIfNotExists(name) || !sourceFiles) return;
  pugi::xml_node added = sourceFiles->addLevelToXmlSource(name);
  // The element's own line, as a reload would run it: it makes the live
  // object that a rename of the level reaches.
  if (added) runPartialSource(added, {});
}

bool Zorvane3DEngine::addLevelIfNotExists(std::string name) {
  if (name.empty() || !levelNameIndex.insert(name).second) return false;
  levelNames.push_back(std::move(name));
  return true;
}

bool Zorvane3DEngine::isLevelExists(std::string name) { return levelNameIndex.contains(name); }

void Zorvane3DEngine::registerObjectLevel(const std::string& level) {
  if (level.empty()) return;
  addLevelIfNotExists(level);
  if (curLevel.empty()) curLevel = level;
}

void Zorvane3DEngine::enterLevelIfKnown(const std::string& name) {
  if (!name.empty() && isLevelExists(name)) setLevel(name);
}

void Zorvane3DEngine::renameLevel(const std::string& from, const std::string& to) {
  if (from == to || running) return;
  // Each key typed renames again before the rebuild: the level to enter
  // follows the name.
  const std::string shown = levelAfterRename.value_or(curLevel);
  levelAfterRename = shown == from ? to : shown;
}

void Zorvane3DEngine::rebuildAfterRename() {
  if (!levelAfterRename || ImGuiCapture::textFieldFocused()) return;
  const std::string level = *std::exchange(levelAfterRename, std::nullopt);
  // A game started meanwhile was built from the renamed document.
  if (!running) updateScript(false, [this, level] { enterLevelIfKnown(level); }, true);
}

}  // namespace Zorvane3D
