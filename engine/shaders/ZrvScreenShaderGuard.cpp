// The crash guard of user shaders: a stored canary names the shaders that
// run while their first frames are drawn; one that survives to the next start
// lowers those screen shaders' render size a step down the schema's ladder,
// and keeps those material shaders from being built until their code
// changes (a material shader has no render size to lower).
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

namespace Zorvane3D {

namespace {

// Each arming sets canaryFramesLeft to this number, so a change in what runs starts the count
// anew.
constexpr int kCanaryFrames = 30;

// The stored text follows `text`: saved when it changed, deleted when empty.
void keepStored(const char* key, const std::string& text, std::string& stored) {
  // `stored` mirrors what this run last wrote, so repeated arming with the same shaders does not
  // touch the storage.
  if (text == stored) return;
  if (text.empty()) {
    DataPersist::DeletePersistData(key);
  } else {
    DataPersist::SavePersistText(key, text);
  }
  stored = text;
}

// Lines that do not parse are skipped, among them the empty piece after the last newline.
void forEachKeyIntLine(const std::string& text, const std::function<void(const std::string&, int)>& visit) {
  for (const std::string& line : Zorvane3DUtils::splitString(text, '\n')) {
    std::string key;
    int value = 0;
    if (parseKeyIntLine(line, key, value)) visit(key, value);
  }
}

}  // namespace

// Splits at the last tab, so a key may itself contain tabs: "Red:0\t512" gives "Red:0" and 512. On
// failure key and value are left as they were.
bool parseKeyIntLine(const std::string& line, std::string& key, int& value) {
  const std::size_t tab = line.rfind('\t');
  if (tab == std::string::npos) return false;
  const std::string number = line.substr(tab + 1);
  const char* start = number.c_str();
  char* end = nullptr;
  // strtol reports overflow through errno but does not reset it, so an old value would pass for an
  // error. The limits of int are tested as well, because long can be wider.
  errno = 0;
  const long parsed = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  key = line.substr(0, tab);
  return true;
}

// The requested size is part of the key: "Red" without a cap is "Red:0". When the script asks for
// another size the key changes, and a lowering stored for the old size no longer applies.
std::string ZrvShaderManager::screenDegradeKey(const ZrvShader& shader) {
  return shader.getName() + ":" + std::to_string(shader.getScreenRenderMaxDimension());
}

int ZrvShaderManager::effectiveScreenRenderCap(const ZrvShader& shader) const {
  const auto found = screenDegradeCaps.find(screenDegradeKey(shader));
  return found == screenDegradeCaps.end() ? shader.getScreenRenderMaxDimension() : found->second;
}

// Expects the ladder in descending order. With steps 1024, 512 and 256, an uncapped shader goes to
// 1024, a cap of 1024 to 512, and 256 to -1, which createScreenCompositor treats as "do not
// build". An empty ladder gives -1 at once.
int ZrvShaderManager::stepDownScreenCap(int cap) const {
  if (screenSizeLadder.empty()) return -1;
  if (cap <= 0) return screenSizeLadder.front();
  const auto below = std::find_if(screenSizeLadder.begin(), screenSizeLadder.end(), [cap](int step) { return step < cap; });
  return below == screenSizeLadder.end() ? -1 : *below;
}

void ZrvShaderManager::loadScreenSizeLadder() {
  if (!screenSizeLadder.empty()) return;
  std::shared_ptr<CodeSchema> schema;
  try {
    schema = ScriptParser::getInstance()->getCodeSchema();
  } catch (const std::runtime_error&) {
    // Without a schema the ladder stays empty, and a surviving canary then takes its shader off
    // the view.
    return;
  }
  if (!schema) return;
  const std::string values = schema->getAttribute("Shader", "screenRenderSize").attribute("values").as_string();
  for (const std::string& piece : Zorvane3DUtils::splitString(values, '|')) {
    if (!Zorvane3DUtils::isInteger(piece, false)) continue;
    errno = 0;
    const long step = std::strtol(piece.c_str(), nullptr, 10);
    if (errno != ERANGE && step <= INT_MAX) screenSizeLadder.push_back(static_cast<int>(step));
  }
  // Largest first, because stepDownScreenCap takes the first step below the cap.
  std::sort(screenSizeLadder.begin(), screenSizeLadder.end(), std::greater<>());
}

void ZrvShaderManager::loadScreenShaderSafety() {
  if (safetyLoaded) return;
  // Set before the work, so the stored canaries are judged once per run; those armed later in this
  // run are not mistaken for a crash.
  safetyLoaded = true;
  loadMaterialShaderSafety();
  // The ladder has to be there before the canary lines are read, as each of them is lowered
  // through it.
  loadScreenSizeLadder();
  std::string text;
  if (DataPersist::LoadPersistText(SCREEN_DEGRADE_STORE, text)) {
    forEachKeyIntLine(text, [this](const std::string& key, int cap) { screenDegradeCaps[key] = cap; });
  }
  text.clear();
  if (!DataPersist::LoadPersistText(SCREEN_CANARY_STORE, text) || text.empty()) return;
  forEachKeyIntLine(text, [this](const std::string& key, int cap) {
    const int lowered = stepDownScreenCap(cap);
    // Overwrites a lowering loaded above. The canary holds the cap that was in force, so repeated
    // crashes walk down the ladder one step per start.
    screenDegradeCaps[key] = lowered;
    ZrvLog::critical("ZrvShaderManager: screen shader '" + key + "' crashed last run at cap " + std::to_string(cap) +
                     "; lowering to " + std::to_string(lowered));
  });
  DataPersist::DeletePersistData(SCREEN_CANARY_STORE);
  saveScreenShaderDegrade();
}

// Joins the stored blocks with the keys of a surviving canary and saves the union. The canary's
// keys are thereby kept after it is deleted.
void ZrvShaderManager::loadMaterialShaderSafety() {
  std::string text;
  if (DataPersist::LoadPersistText(MATERIAL_BLOCK_STORE, text)) {
    for (const std::string& key : Zorvane3DUtils::splitString(text, '\n')) {
      if (!key.empty()) blockedMaterialShaders.insert(key);
    }
  }
  text.clear();
  if (!DataPersist::LoadPersistText(MATERIAL_CANARY_STORE, text) || text.empty()) return;
  for (const std::string& key : Zorvane3DUtils::splitString(text, '\n')) {
    if (key.empty()) continue;
    blockedMaterialShaders.insert(key);
    ZrvLog::critical("ZrvShaderManager: material shader '" + key +
                     "' crashed last run; it is not shown until its code changes");
  }
  DataPersist::DeletePersistData(MATERIAL_CANARY_STORE);
  std::string blocked;
  for (const std::string& key : blockedMaterialShaders) blocked += key + "\n";
  DataPersist::SavePersistText(MATERIAL_BLOCK_STORE, blocked);
}

// The digest ties a block to the exact code: changed code gives another key, which is not in the
// blocked set.
std::string ZrvShaderManager::materialGuardKey(const std::string& shaderName, const std::string& codeDigest) {
  return shaderName + ":" + codeDigest;
}

bool ZrvShaderManager::materialShaderBlocked(const std::string& shaderName, const std::string& codeDigest) {
  // A material shader can be asked about before the first chain rebuild, so the stored state is
  // loaded on demand.
  loadScreenShaderSafety();
  return blockedMaterialShaders.count(materialGuardKey(shaderName, codeDigest)) != 0;
}

void ZrvShaderManager::saveScreenShaderDegrade() const {
  std::string text;
  for (const auto& [key, cap] : screenDegradeCaps) text += key + "\t" + std::to_string(cap) + "\n";
  if (text.empty()) {
    DataPersist::DeletePersistData(SCREEN_DEGRADE_STORE);
  } else {
    DataPersist::SavePersistText(SCREEN_DEGRADE_STORE, text);
  }
}

// Takes the shaders from the chain as it stands. During a rebuild the chain is still empty, so the
// caller passes its own list to the other overload.
void ZrvShaderManager::armScreenShaderCanary() {
  std::vector<const ZrvShader*> screens;
  if (screenShaderModeEnabled()) {
    for (const std::string& name : screenChain) {
      const ZrvShader* shader = getShaderByName(name.substr(std::string(SCREEN_COMPOSITOR_PREFIX).size()));
      if (shader && shader->isActive()) screens.push_back(shader);
    }
  }
  armScreenShaderCanary(screens);
}

void ZrvShaderManager::armScreenShaderCanary(const std::vector<const ZrvShader*>& screens) {
  std::string screenText;
  for (const ZrvShader* shader : screens) {
    screenText += screenDegradeKey(*shader) + "\t" + std::to_string(effectiveScreenRenderCap(*shader)) + "\n";
  }
  // Material shaders draw in edit mode as well: every built one runs.
  std::vector<std::string> materialKeys;
  for (const ZrvShader* shader : shaderOrder) {
    if (shader->isMaterialTarget() && shader->isActive()) {
      materialKeys.push_back(materialGuardKey(shader->getName(), shader->getCodeDigest()));
    }
  }
  // Sorted and without duplicates, the text does not depend on the registration order, and an
  // unchanged set is not written again.
  std::sort(materialKeys.begin(), materialKeys.end());
  materialKeys.erase(std::unique(materialKeys.begin(), materialKeys.end()), materialKeys.end());
  std::string materialText;
  for (const std::string& key : materialKeys) materialText += key + "\n";
  if (screenText.empty() && materialText.empty()) {
    disarmScreenShaderCanary();
    return;
  }
  keepStored(SCREEN_CANARY_STORE, screenText, armedCanaryText);
  keepStored(MATERIAL_CANARY_STORE, materialText, armedMaterialCanaryText);
  // Restarted even when the stored texts did not change.
  canaryFramesLeft = kCanaryFrames;
}

// Empty texts delete the stored canaries, so the next start finds nothing to blame. Keys that are
// not armed are left alone.
void ZrvShaderManager::disarmScreenShaderCanary() {
  canaryFramesLeft = -1;
  keepStored(SCREEN_CANARY_STORE, "", armedCanaryText);
  keepStored(MATERIAL_CANARY_STORE, "", armedMaterialCanaryText);
}

}  // namespace Zorvane3D
