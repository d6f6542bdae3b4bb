// "list_shaders", "save_shader" and "load_shader": Shader blocks moved between
// the game document, the preset templates, the local store and the service.
// The editor shell inserts and names them; names reach the store only
// through LocalStorage, which refuses names that would leave it.
#include "editor/mcp/McpJson.h"
#include "editor/mcp/OperationTicket.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/storage/LocalStorage.h"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

namespace Zorvane3D {

using nlohmann::json;

namespace {

// Listing and reading pass this folder to LocalStorage. Saving goes through the editor shell
// without it, so the two must agree or saved shaders would neither be listed nor load again.
constexpr const char* kLocalShaderFolder = "shaders";
constexpr const char* kShaderPresetKind = "Shader";
constexpr const char* kCloudShadersNeedSignIn = "Not logged in \xe2\x80\x94 cloud shaders need the user to log in first.";
constexpr const char* kShaderNotInserted = "Shader XML could not be inserted.";
constexpr const char* kShaderProjectChanged =
    "The project changed while the shader was loading \xe2\x80\x94 nothing was inserted.";

// Null when the engine has no parser or the parser has no schema, so callers test it. The pointer
// is borrowed: use it within the call and don't store it.
CodeSchema* shaderSchema(const Zorvane3DEngine& engine) {
  const std::shared_ptr<ScriptParser> parser = engine.getScriptParser();
  return parser ? parser->getCodeSchema().get() : nullptr;
}

// The schema's shader preset of that name; empty when there is none. The
// preset list is searched instead of the schema's command cache, which would
// keep every name an agent tries.
pugi::xml_node shaderPreset(const Zorvane3DEngine& engine, const std::string& name) {
  const CodeSchema* schema = shaderSchema(engine);
  if (!schema) return {};
  for (const pugi::xml_node& command : schema->getAssetLibraryPresets(kShaderPresetKind)) {
    // The match is exact and case-sensitive. Presets of another kind are not in this list, so
    // their names end in the empty node too.
    if (name == command.attribute("name").value()) return command;
  }
  return {};
}

json publicShaders(const Zorvane3DEngine& engine) {
  json presets = json::array();
  const CodeSchema* schema = shaderSchema(engine);
  // Without a schema the result is still an array, so the listing keeps its shape.
  if (!schema) return presets;
  for (const pugi::xml_node& command : schema->getAssetLibraryPresets(kShaderPresetKind)) {
    const std::string name = command.attribute("name").value();
    // A preset without a template stays listed: attributes of an empty node are empty in pugixml,
    // so its target falls back to "Material", just as for a template that states no target.
    const pugi::xml_node preset = BlockDefaultsTemplate::getShaderPresetRoot(name);
    presets.push_back({{"caption", CodeSchema::getCommandCaption(command)},
                       {"command", name},
                       {"target", preset.attribute("target").as_string("Material")}});
  }
  return presets;
}

// The first Shader element named `name`, in document order.
pugi::xml_node findShaderBlock(pugi::xml_document* document, const std::string& name) {
  if (!document) return {};
  // The search goes depth first through the whole document, so a block nested in a Level is found
  // as well as one directly below the root.
  return document->find_node([&name](pugi::xml_node node) {
    return node.type() == pugi::node_element && std::string(node.name()) == "Shader" &&
           name == node.attribute("name").value();
  });
}

// The file of exactly that name, else that name + ".xml".
bool readLocalShader(const std::string& name, std::string& xml) {
  std::vector<std::uint8_t> bytes;
  // The exact name wins: "blaze.xml" is read at the first try, "blaze" at the second unless a file
  // without extension exists. A name the store refuses looks the same to the caller as a missing
  // file.
  if (!LocalStorage::readLocalAsset(kLocalShaderFolder, name, bytes) &&
      !LocalStorage::readLocalAsset(kLocalShaderFolder, name + ".xml", bytes)) {
    return false;
  }
  xml.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

json ZrvMcpTools::listShaders(const json&) {
  std::string cloud = "skipped \xe2\x80\x94 not logged in";
  // The cloud part cannot fail the tool. Signed out, busy or fetching only changes this text, and
  // the local and public lists are returned at once.
  if (AuthenticationManager::getInstance().isAuthenticated()) {
    // The refusal is dropped on purpose of the listing: a busy slot is told in the "cloudShaders"
    // text instead of an error result.
    json refusal;
    if (beginOperation("list_shaders", refusal)) {
      auto ticket = operationTicket();
      ResourceLoader::getInstance().listResources(
          [ticket](bool success, const std::string& data, const std::string& error) {
            // The service's reply goes unparsed into the operation slot, where
            // get_operation_status finds it; it is not merged into the listing returned below.
            ticket->finish(success, success ? data : error);
          },
          "shader");
      cloud = "fetching \xe2\x80\x94 poll get_operation_status";
    } else {
      cloud = "skipped \xe2\x80\x94 another operation is running, retry for the cloud list";
    }
  }
  const json listing{{"cloudShaders", cloud},
                     {"localShaders", LocalStorage::listLocalAssets(kLocalShaderFolder)},
                     {"publicShaders", publicShaders(*engine)}};
  return textResult(McpJson::write(listing, 2));
}

json ZrvMcpTools::saveShader(const json& arguments) {
  // value() gives the default only for an absent key. A key of another type, or arguments that are
  // no object, throws json::type_error out of the tool.
  const std::string name = arguments.value("name", std::string());
  const std::string location = arguments.value("location", std::string());
  if (name.empty() || (location != "local" && location != "cloud")) {
    return errorResult("save_shader requires 'name' and location local | cloud.");
  }
  const std::string storedName = arguments.value("saveAs", name);
  const pugi::xml_node block = findShaderBlock(engine->getSourceXml(), name);
  if (!block) return errorResult("No <Shader name=\"" + name + "\"> block in the project.");
  // The block is turned into text before any request starts, so edits made to the document during
  // a cloud save don't change what is uploaded.
  const std::string xml = Zorvane3DEditor::serializeShaderForSave(block, storedName);

  if (location == "local") {
    const SaveOutcome saved = editor->saveShaderToLocalFile(xml, storedName);
    if (!saved.written) return errorResult(saved.saidAfter("Local shader save failed"));
    return textResult("Saved local shader '" + storedName + ".xml'.");
  }
  // Sign-in is checked before the slot is claimed; a return after beginOperation without a finish
  // would leave the slot running.
  if (!AuthenticationManager::getInstance().isAuthenticated()) return errorResult(kCloudShadersNeedSignIn);
  json refusal;
  if (!beginOperation("save_shader", refusal)) return refusal;
  auto ticket = operationTicket();
  editor->saveShaderToCloud(xml, storedName, [ticket, storedName](bool success, const std::string& message) {
    ticket->finish(success, success ? "Saved cloud shader '" + storedName + "'." : message);
  });
  return textResult("Cloud shader save started \xe2\x80\x94 poll get_operation_status.");
}

json ZrvMcpTools::loadShader(const json& arguments) {
  const std::string name = arguments.value("name", std::string());
  const std::string source = arguments.value("source", std::string());
  if (name.empty() || (source != "public" && source != "local" && source != "cloud")) {
    return errorResult("load_shader requires 'name' and source public | local | cloud.");
  }

  if (source == "public") {
    // This check keeps other schema commands, such as "Cube", from being inserted as shaders, and
    // separates an unknown name from a preset whose template is missing.
    if (!shaderPreset(*engine, name)) {
      return errorResult("'" + name +
                         "' is not a shader preset \xe2\x80\x94 list_shaders shows the available preset command names.");
    }
    const std::string xml = BlockDefaultsTemplate::getShaderPresetXml(name);
    if (xml.empty()) return errorResult("Preset template missing for " + name + ".");
    // The reply carries the name the editor returns, not the one asked for: loading "BlurPreset"
    // can answer "blur".
    return shaderInsertResult(editor->insertShaderSubtree(xml));
  }
  if (source == "local") {
    std::string xml;
    if (!readLocalShader(name, xml)) return errorResult("Local shader '" + name + "' not found.");
    return shaderInsertResult(editor->insertShaderSubtree(xml));
  }

  if (!AuthenticationManager::getInstance().isAuthenticated()) return errorResult(kCloudShadersNeedSignIn);
  json refusal;
  if (!beginOperation("load_shader", refusal)) return refusal;
  auto ticket = operationTicket();
  // open_project and new_project do not claim the slot: the reply may come
  // when another project is open, which must not receive the shader.
  const std::uint64_t project = editor->projectSerial();
  ResourceLoader::getInstance().loadResourceByName(
      name, "shader", [ticket, project](bool success, const std::string& xml, const std::string& error) {
        // The callback captures the ticket and not `this`, and reaches the editor only through the
        // owner the ticket still yields. With no owner it ends without touching either.
        ZrvMcpTools* owner = ticket->current();
        if (!owner) return;
        if (!success) {
          ticket->finish(false, error);
        } else if (owner->editor->projectSerial() != project) {
          ticket->finish(false, kShaderProjectChanged);
        } else {
          // A finished download is not yet a success: XML the editor doesn't insert comes back as
          // an empty name and fails the operation.
          const std::string inserted = owner->editor->insertShaderSubtree(xml);
          ticket->finish(!inserted.empty(), inserted.empty() ? std::string(kShaderNotInserted)
                                                             : "Inserted shader '" + inserted + "'.");
        }
      });
  return textResult("Cloud shader load started \xe2\x80\x94 poll get_operation_status.");
}

// Shared by the public and local paths, which answer directly. The cloud path writes its own
// shorter text to the slot. An empty name means that nothing could be inserted.
json ZrvMcpTools::shaderInsertResult(const std::string& insertedName) {
  if (insertedName.empty()) return errorResult(kShaderNotInserted);
  return textResult("Inserted shader '" + insertedName +
                    "'. For a Material-target shader, attach it to a Material via shaderPicker=\"" + insertedName +
                    "\" (comma-separate several to layer them) and set the object's texture to that Material; "
                    "Screen shaders are active by existing.");
}

}  // namespace Zorvane3D
