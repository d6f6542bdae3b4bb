// Saving shader blocks as reusable shaders, to the cloud or to a local
// file, and the shader save dialog's flow.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/chrome/AllUI.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/shell/CloudShaderList.h"
#include "editor/shell/ProjectTexts.h"
#include "editor/shell/RemoveEditorIds.h"
#include "utils/account/ResourceLoader.h"
#include "utils/ai/XmlMerge.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/XmlUtils.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

// Serves as the resource type in the cloud calls and also as the suggested name for a block
// without a name attribute.
constexpr const char* kShaderType = "shader";
constexpr const char* kShaderFolder = "shaders";

// The dialog stays open with the reason and its Save button usable again.
void reportFailure(SaveProjectDialog& dialog, const std::string& message) {
  dialog.setStatusMessage(message);
  dialog.saving = false;
}

}  // namespace

// Works on a deep copy, so the new name and the removal of editor ids never reach the open
// document. A null node gives an empty string.
std::string Zorvane3DEditor::serializeShaderForSave(pugi::xml_node shaderNode, const std::string& name) {
  pugi::xml_document copy;
  pugi::xml_node shader = copy.append_copy(shaderNode);
  if (!shader) return {};
  pugi::xml_attribute nameAttribute = shader.attribute("name");
  if (!nameAttribute) nameAttribute = shader.append_attribute("name");
  nameAttribute.set_value(name.c_str());
  removeEditorIdsRecursive(shader);
  return XmlUtils::getXmlNodeString(shader);
}

// Lists the stored shaders first, because whether to update or create depends on the names already
// there. The callback holds its own copies of the XML and name, as the caller's strings may be
// gone when the list arrives.
void Zorvane3DEditor::saveShaderToCloud(const std::string& xml, const std::string& name,
                                        std::function<void(bool, const std::string&)> done) {
  ResourceLoader::getInstance().listResources(
      [this, xml, name, done = std::move(done)](bool ok, const std::string& data, const std::string& error) {
        createOrUpdateCloudShader(ok, data, error, xml, name, done);
      },
      kShaderType);
}

// Second step of the cloud save, run with the list reply. A failed listing or an unreadable reply
// ends here through done, before anything is written; creating without a usable list could
// duplicate a name.
void Zorvane3DEditor::createOrUpdateCloudShader(bool listOk, const std::string& listData, const std::string& listError,
                                                const std::string& xml, const std::string& name,
                                                std::function<void(bool, const std::string&)> done) {
  // Lets done be empty, so the paths below can report without checking it.
  const auto finish = [done](bool ok, const std::string& message) {
    if (done) done(ok, message);
  };
  if (!listOk) {
    finish(false, listError.empty() ? "Could not list cloud shaders." : listError);
    return;
  }
  std::string id;
  std::string parseError;
  // A false return means the list could not be read. A readable list without this name returns
  // true and leaves id empty, which leads to the create branch below.
  if (!CloudShaderList::findShaderId(listData, name, id, parseError)) {
    ZrvLog::message("createOrUpdateCloudShader: list parse error: " + parseError);
    finish(false, "Bad shader list reply from the server.");
    return;
  }
  const auto saved = [finish](bool ok, const std::string&, const std::string& error) { finish(ok, error); };
  // One resource per name: the listed one keeps its stored name.
  if (!id.empty()) {
    ResourceLoader::getInstance().saveResource(id, xml, saved, {}, kShaderType, "");
  } else {
    ResourceLoader::getInstance().createResource(name, xml, saved, {}, kShaderType);
  }
}

// An empty name is turned away before the write, as it would otherwise produce a file called just
// ".xml".
SaveOutcome Zorvane3DEditor::saveShaderToLocalFile(const std::string& xml, const std::string& name) {
  if (!LocalStorage::isFeatureAvailable() || name.empty()) return {};
  const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
  return LocalStorage::saveLocalAsset(kShaderFolder, name + ".xml", bytes);
}

std::string Zorvane3DEditor::insertShaderSubtree(const std::string& xml) {
  return allUI ? allUI->blocksHelper->insertShaderSubtree(xml) : std::string();
}

// The save callback keeps the block's id instead of its node, because the document can change
// while the dialog is open and a node handle could go stale. saveShaderFromDialog looks the id up
// again when the user saves.
void Zorvane3DEditor::showSaveShaderDialogForNode(pugi::xml_node shaderNode) {
  if (!shaderNode || !allUI) return;
  const std::string xmlId = shaderNode.attribute("id").value();
  SaveProjectDialog& dialog = *allUI->saveShaderDialog;
  dialog.setOnSave([this, xmlId](const std::string& name, SaveProjectDialog::Target target) {
    saveShaderFromDialog(xmlId, name, target == SaveProjectDialog::Target::Local);
  });
  const char* name = shaderNode.attribute("name").as_string(kShaderType);
  dialog.show(name, SaveProjectDialog::Target::Server, "Save Shader As", true, "Save", "Shader name");
}

void Zorvane3DEditor::showSaveShaderDialog(const std::shared_ptr<Block>& block) {
  // A block of a tree the document has outgrown holds a stale handle.
  if (block && Block::isTreeCurrent()) showSaveShaderDialogForNode(block->getXmlNode());
}

// Saves the block as it stands now, not as it was when the dialog opened. The chosen name goes
// only into the saved copy. A local save finishes within this call; a cloud save returns at once
// and closes the dialog, or reports the failure, from its callback.
void Zorvane3DEditor::saveShaderFromDialog(const std::string& xmlId, const std::string& name, bool local) {
  if (!allUI) return;
  SaveProjectDialog& dialog = *allUI->saveShaderDialog;
  const pugi::xml_document* document = getSourceXml();
  // A missing document and a deleted block both end as a null node, so the one check below covers
  // both.
  const pugi::xml_node block = document ? XmlMerge::findById(document->document_element(), xmlId) : pugi::xml_node();
  if (!block) {
    reportFailure(dialog, "Shader block no longer exists.");
    return;
  }
  const std::string xml = serializeShaderForSave(block, name);
  const std::string quoted = "Shader \"" + name + "\"";
  if (local) {
    const SaveOutcome saved = saveShaderToLocalFile(xml, name);
    if (!saved.written) {
      reportFailure(dialog, ProjectTexts::localSaveFailed(saved));
      return;
    }
    dialog.hide();
    showToast(quoted + " saved locally!", 3.0f);
    return;
  }
  // The callback copies quoted and fetches the dialog again through allUI, since the local
  // reference above must not be used once the UI may be gone.
  saveShaderToCloud(xml, name, [this, quoted](bool ok, const std::string& message) {
    // The reply may come after the editor closed its UI.
    if (!allUI) return;
    SaveProjectDialog& shown = *allUI->saveShaderDialog;
    if (ok) {
      shown.hide();
      showToast(quoted + " saved to the cloud!", 3.0f);
      return;
    }
    // The message can be empty when the service fails without an error text, so a general one
    // stands in and the user still sees a reason.
    reportFailure(shown, message.empty() ? "Save failed." : message);
  });
}

}  // namespace Zorvane3D
