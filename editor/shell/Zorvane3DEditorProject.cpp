// The current project's document: loading it into the store and the scene.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Workflow.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

#include <OgreQuaternion.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

namespace Zorvane3D {

using namespace ProjectTexts;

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
  loadParseFailure.reset();
  if (!applyingSnapshot && isAgentDrivenAction("load project")) {
    loadRefusal = kAgentLoadRefusal;
    return false;
  }
  // In place, the user goes on where they were: the camera, the tree's
  // scroll and the selected block, when its element is still there.
  std::string selectedGuid;
  // Only a block of the tree as it stands holds a live element.
  const std::shared_ptr<Block> selected = Block::selectedBlock;
  if (inPlace && allUI && selected && Block::isTreeCurrent() && Block::getBlockById(selected->getXmlId()) == selected) {
    selectedGuid = selected->getXmlNode().attribute("guidId").value();
  }
  std::function<void()> restoreView;
  if (inPlace) {
    const bool hasCamera = camNode != nullptr;
    const Ogre::Vector3 position = hasCamera ? camNode->getPosition() : Ogre::Vector3::ZERO;
    const Ogre::Quaternion orientation = hasCamera ? camNode->getOrientation() : Ogre::Quaternion::IDENTITY;
    restoreView = [this, hasCamera, position, orientation, selectedGuid] {
      if (hasCamera && camNode) {
        camNode->setPosition(position);
        camNode->setOrientation(orientation);
      }
      reselectAfterReload(selectedGuid);
    };
  }
  // Taken while the tree still shows the document it was built from.
  if (inPlace && allUI) allUI->workflow->keepViewThroughRebuild();
  // The properties panel stays on a selected element that the new document
  // keeps (it finds it again by GUID), so a field being typed in keeps its
  // text and the keyboard through the reload.
  panelKeptThroughReload = !selectedGuid.empty();
  if (allUI && !panelKeptThroughReload) allUI->attributesEditor->setBlock(nullptr, false);
  // The store keeps its document when the text does not parse; the user
  // is told where and why.
  if (!setXmlSourceString(xml)) {
    panelKeptThroughReload = false;
    noteUnparsable(xml);
    showErrorMessage(loadRefusal);
    return false;
  }
  stop(std::move(restoreView));
  if (!inPlace && sourceFiles) sourceFiles->resetHistory();
  return true;
}

void Zorvane3DEditor::noteUnparsable(const std::string& xml) {
  loadParseFailure = ZrvSourceFiles::findParseFailure(xml);
  // Text that parses but does not load: there is no store to take it.
  loadRefusal = loadParseFailure ? loadParseFailure->message() : "Invalid XML";
}

void Zorvane3DEditor::reselectAfterReload(const std::string& guid) {
  if (guid.empty() || !allUI || !sourceFiles) return;
  const pugi::xml_node element = sourceFiles->getXmlNodeByGuid(guid);
  if (!element) return;
  // Selecting it again shows it in the properties panel and takes the
  // gizmo to its object.
  selectBlockByXmlId(element.attribute("id").as_int(-1), false);
}

bool Zorvane3DEditor::replaceProject(ProjectIdentity identity, const std::string& xml, bool saved) {
  if (!loadScript(xml, false)) return false;
  sceneEditable = true;
  session.replaceProject(std::move(identity), saved ? std::optional(hashPersisted(persistedText())) : std::nullopt);
  // What a save of the project that was open would have done next is not
  // done after a save of this one.
  afterSuccessfulSave = nullptr;
  updateAutoSaveOwner();
  if (sourceFiles) firstOwnAutoSave = sourceFiles->autoSaveWrites() + 1;
  startNewAiConversation();
  updateWindowTitle();
  return true;
}

void Zorvane3DEditor::updateAutoSaveOwner() {
  if (!sourceFiles) return;
  sourceFiles->setAutoSaveOwner({project.projectName, project.resourceId, project.localProjectFolder,
                                 project.resourceType});
}

bool Zorvane3DEditor::replaceDocument(const std::string& xml, bool inPlace) {
  if (!loadScript(xml, inPlace)) return false;
  session.documentReplaced();
  return true;
}

bool Zorvane3DEditor::isStillOpen(std::uint64_t serial) {
  if (session.isCurrent(serial)) return true;
  ZrvLog::message("A reply came for a project that is no longer open; it was not applied");
  showToast(kProjectChangedMeanwhile, 4.0f);
  return false;
}

bool Zorvane3DEditor::onProjectOpened(const std::string& xml, const std::string& id, const std::string& name,
                                      const std::string& metadataJson) {
  ProjectIdentity opened;
  opened.resourceId = id;
  opened.projectName = name;
  readMetadata(metadataJson, name, opened);
  // Adopted only once the document has loaded: a later Save must never
  // send the old document to the new project.
  if (xml.empty()) {
    noteUnparsable(xml);
    return false;
  }
  return replaceProject(std::move(opened), xml, true);
}

void Zorvane3DEditor::loadResourceById(const std::string& id, bool isRetry) {
  // The project open when the user asked: a reply that comes after another
  // project was opened replaces nothing.
  const std::uint64_t serial = projectSerial();
  auto request = [this, id, isRetry, serial] {
    ResourceLoader::getInstance().loadResource(
        id, [this, id, isRetry, serial](bool ok, const std::string& xml, const std::string& text) {
          if (!isStillOpen(serial)) return;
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
  // The project open when it was asked for: once another one is open, the
  // action (made for that project) does nothing.
  const std::uint64_t serial = projectSerial();
  signInThen(
      [this, serial, action = std::move(action)] {
        if (isStillOpen(serial)) action();
      },
      afterRefusal);
}

void Zorvane3DEditor::signInThen(std::function<void()> action, bool afterRefusal) {
  AuthenticationFlowManager& flow = AuthenticationFlowManager::getInstance();
  if (flow.isLoginInProgress()) {
    // The flow ignores requests while an attempt runs (the start-up's
    // restore of a saved session, say): this one is asked again after it.
    deferAction([this, action = std::move(action), afterRefusal]() mutable { signInThen(std::move(action), afterRefusal); });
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
  const std::uint64_t serial = projectSerial();
  ResourceLoader::getInstance().loadResource(
      id, [this, id, serial, done = std::move(done)](bool ok, const std::string& xml, const std::string& text) {
        if (!isStillOpen(serial)) {
          done(false, kProjectChangedHeadless);
        } else if (!ok || xml.empty()) {
          done(false, text);
        } else if (!onProjectOpened(xml, id, "", text)) {
          done(false, loadRefusal);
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
    error = loadRefusal;
    return false;
  }
  return true;
}

}  // namespace Zorvane3D
