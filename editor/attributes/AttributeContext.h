#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

class AssetLoader;
class PendingAttributeUpdates;
class ScriptFaults;
class Zorvane3DEngine;

// What the properties panel hands every attribute renderer: the engine, its
// asset loader, pointers into the panel's own state and the callbacks
// through which renderers ask the editor shell for work outside the
// attribute editor. The panel owns the one instance and outlives every
// renderer; renderers keep its address (AttributeRendererBase::setContext).
// Any callback may be empty: its callers then do nothing. Main thread only.
struct AttributeContext {
  Zorvane3DEngine* engine = nullptr;
  std::shared_ptr<AssetLoader> assetLoader;
  // The panel's shown command element while a block is shown; null otherwise.
  pugi::xml_node* currentNode = nullptr;
  // Picker key to whether that picker's popup is open.
  std::unordered_map<std::string, bool>* pickerOpenStates = nullptr;
  // The deferred running-game updates, flushed each time the panel draws.
  PendingAttributeUpdates* pendingUpdates = nullptr;
  // The generator's faults: the field of the attribute a fault names is
  // outlined in red, with the message as its tooltip. Null marks none.
  std::shared_ptr<const ScriptFaults> scriptFaults;

  // Creates an element of `command` with `attributes` as a block; the new
  // element's id as decimal text, empty when nothing was created.
  std::function<std::string(const std::string& command, const std::map<std::string, std::string>& attributes)>
      createBlockCallback;
  std::function<void(int xmlId)> selectBlockCallback;
  std::function<void(int xmlId)> gotoBlockCallback;
  // Draws the grouped attributes of another element in the current window.
  std::function<void(pugi::xml_node&)> renderForNodeCallback;
  std::function<void(pugi::xml_node& shader)> saveShaderDialogCallback;
  // Opens the code editor on `text`; `onSave` receives the edited text.
  std::function<void(const std::string& caption, const std::string& text,
                     std::function<void(const std::string&)> onSave)>
      editCodeCallback;
  // Lets the user choose a resource of a kind ("plugin").
  std::function<void(const std::string& resourceType, std::function<void(const std::string&)> onSelected)>
      selectResourceNameCallback;
  std::function<void(pugi::xml_node& command, const std::string& fileName)> updatePluginFromServerCallback;
  // Told after a renderer wrote or removed an attribute of `command` in the
  // document.
  std::function<void(pugi::xml_node& command)> elementEditedCallback;
};

}  // namespace Zorvane3D
