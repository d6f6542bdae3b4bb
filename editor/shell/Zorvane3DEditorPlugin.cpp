// A Plugin block refreshed from the user's cloud plugin of its name.
#include "editor/shell/Zorvane3DEditor.h"

#include "engine/document/ZrvSourceFiles.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/ai/XmlMerge.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

// The element of `id` in the current document, while it is still the kind
// of element it was: ids are numbered afresh on every reload (an undo, say),
// and then the id may name another element.
pugi::xml_node findAgain(Zorvane3DEngine& engine, const std::string& id, const std::string& name) {
  pugi::xml_document* document = engine.getSourceXml();
  const pugi::xml_node found = document ? XmlMerge::findById(document->first_child(), id) : pugi::xml_node();
  return found && name == found.name() ? found : pugi::xml_node();
}

}  // namespace

void Zorvane3DEditor::inlinePluginIntoBlock(pugi::xml_node plugin, const std::string& pluginName) {
  if (!plugin) return;
  // The element is remembered by its id, never by handle: a reload, a
  // project switch or a deletion while the request or the sign-in runs
  // must not leave a dangling node.
  const std::string id = plugin.attribute("id").value();
  const std::string name = plugin.name();
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    withSignIn(
        [this, id, name, pluginName] {
          if (const pugi::xml_node again = findAgain(*this, id, name)) {
            inlinePluginIntoBlock(again, pluginName);
          }
        },
        false);
    return;
  }
  showToast("Updating plugin...", 2.0f);
  ResourceLoader::getInstance().loadResourceByName(
      pluginName, "plugin", [this, id, name, pluginName](bool ok, const std::string& content, const std::string& message) {
        if (!ok || content.empty()) {
          showErrorMessage("Failed to load plugin '" + pluginName + "': " + message);
          return;
        }
        pugi::xml_node target = findAgain(*this, id, name);
        if (!target) return;
        pugi::xml_document fetched;
        const pugi::xml_parse_result parsed = fetched.load_buffer(content.data(), content.size(), pugi::parse_default);
        if (!parsed) {
          showErrorMessage(std::string("Failed to parse plugin XML: ") + parsed.description());
          return;
        }
        // The reload below is refused while an agent drives the input: the
        // tree is left as it is then, not changed and never shown.
        if (isAgentDrivenAction("load project")) return;
        replacePluginBlockChildren(target, fetched.document_element());
        if (loadScript(getSourceXmlString(false, true), true)) showToast("Plugin updated.", 3.0f);
      });
}

void Zorvane3DEditor::replacePluginBlockChildren(pugi::xml_node target, pugi::xml_node source) {
  if (!target) return;
  while (pugi::xml_node child = target.first_child()) {
    // Out of the store's indexes before the tree lets the nodes go.
    if (sourceFiles) sourceFiles->unregisterSubtree(child);
    XmlTreeWalk::removeSubtree(child);
  }
  if (!source) return;
  for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
    pugi::xml_node copy = target.append_copy(child);
    assignFreshIdsRecursive(copy);
    // Every block of one plugin is its own copy: none shares the plugin's
    // GUIDs with another.
    if (sourceFiles && copy.type() == pugi::node_element) sourceFiles->regenerateSubtreeGuids(copy);
  }
}

}  // namespace Zorvane3D
