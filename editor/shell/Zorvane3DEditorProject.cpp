// The current project's document: loading it into the store and the scene.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/AllUI.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <utility>

#include <OgreQuaternion.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

namespace Zorvane3D {

namespace {

// Reads the metadata into `project`; a bad document or a wrongly typed
// value is logged and leaves the fields read so far.
void readMetadata(const std::string& metadataJson, const std::string& name, Zorvane3DEditor::ProjectIdentity& project) {
  if (metadataJson.empty()) return;
  try {
    const nlohmann::json metadata = nlohmann::json::parse(metadataJson);
    if (metadata.value("local", false)) {
      project.localProjectFolder = metadata.value("name", name);
      project.projectName = project.localProjectFolder;
      project.resourceId.clear();
      return;
    }
    if (project.projectName.empty()) project.projectName = metadata.value("resource_name", std::string());
    project.description = metadata.value("description", std::string());
    project.categoryId = metadata.value("category_id", std::string());
    project.resourceType = metadata.value("resource_type", std::string("project"));
    project.viewSource = metadata.value("view_source", true);
    project.published = metadata.value("published", false);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Failed to parse resource metadata: ") + error.what());
  }
}

}  // namespace

bool Zorvane3DEditor::loadScript(const std::string& xml, bool inPlace) {
  // An undo or redo reloads whatever drove it.
  const bool applyingSnapshot = sourceFiles && sourceFiles->isApplyingSnapshot();
  if (!applyingSnapshot && isAgentDrivenAction("load project")) return false;
  if (allUI) allUI->attributesEditor->setBlock(nullptr, false);
  std::function<void()> restoreCamera;
  if (inPlace && camNode) {
    const Ogre::Vector3 position = camNode->getPosition();
    const Ogre::Quaternion orientation = camNode->getOrientation();
    restoreCamera = [this, position, orientation] {
      if (!camNode) return;
      camNode->setPosition(position);
      camNode->setOrientation(orientation);
    };
  }
  // The store keeps its document when the text does not parse.
  if (!setXmlSourceString(xml)) {
    showErrorMessage("Invalid XML");
    return false;
  }
  stop(std::move(restoreCamera));
  if (!inPlace && sourceFiles) sourceFiles->resetHistory();
  return true;
}

void Zorvane3DEditor::onResourceLoaded(const std::string& xml) {
  if (xml.empty() || !loadScript(xml, false)) return;
  sceneEditable = true;
  markXmlPersisted();
}

bool Zorvane3DEditor::onProjectOpened(const std::string& xml, const std::string& id, const std::string& name,
                                      const std::string& metadataJson) {
  ProjectIdentity opened;
  opened.resourceId = id;
  opened.projectName = name;
  readMetadata(metadataJson, name, opened);
  // Adopted only once the document has loaded: a later Save must never
  // send the old document to the new project.
  if (xml.empty() || !loadScript(xml, false)) return false;
  sceneEditable = true;
  project = std::move(opened);
  ++openedProjects;
  startNewAiConversation();
  markXmlPersisted();
  updateWindowTitle();
  if (sourceFiles) sourceFiles->setAutoSaveProjectName(project.projectName);
  return true;
}

void Zorvane3DEditor::loadResourceById(const std::string& id, bool isRetry) {
  auto request = [this, id, isRetry] {
    ResourceLoader::getInstance().loadResource(
        id, [this, id, isRetry](bool ok, const std::string& xml, const std::string& text) {
          if (ok && !xml.empty()) {
            onProjectOpened(xml, id, "", text);
          } else if (!isRetry && AuthenticationFlowManager::isAuthenticationError(text)) {
            loadResourceById(id, true);
          } else {
            showErrorMessage("Could not open project " + id + ": " + text);
          }
        });
  };
  withSignIn(std::move(request), isRetry);
}

void Zorvane3DEditor::withSignIn(std::function<void()> action, bool afterRefusal) {
  AuthenticationFlowManager& flow = AuthenticationFlowManager::getInstance();
  if (flow.isLoginInProgress()) {
    // The flow ignores requests while an attempt runs (the start-up's
    // restore of a saved session, say): this one is asked again after it.
    deferAction([this, action = std::move(action), afterRefusal]() mutable { withSignIn(std::move(action), afterRefusal); });
    return;
  }
  // A retry follows a refusal: the session that was refused is not
  // tried again, the user signs in afresh.
  if (afterRefusal) {
    flow.checkLoginAfterRefusal(std::move(action));
  } else {
    flow.checkLogin(std::move(action));
  }
}

void Zorvane3DEditor::openCloudProjectHeadless(const std::string& id,
                                               std::function<void(bool, const std::string&)> done) {
  ResourceLoader::getInstance().loadResource(
      id, [this, id, done = std::move(done)](bool ok, const std::string& xml, const std::string& text) {
        if (!ok || xml.empty()) {
          done(false, text);
        } else if (!onProjectOpened(xml, id, "", text)) {
          done(false, "Invalid XML");
        } else {
          done(true, "opened '" + project.projectName + "'");
        }
      });
}

bool Zorvane3DEditor::openLocalProjectHeadless(const std::string& folder, std::string& error) {
  std::string xml;
  if (!LocalStorage::readProjectXml(folder, xml)) {
    error = "Local project not found: " + folder;
    return false;
  }
  const std::string metadata = nlohmann::json{{"local", true}, {"name", folder}}.dump();
  if (!onProjectOpened(xml, "", folder, metadata)) {
    error = "Invalid XML";
    return false;
  }
  return true;
}

}  // namespace Zorvane3D
