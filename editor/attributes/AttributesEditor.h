#pragma once

#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PendingAttributeUpdates.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class AttributeRendererBase;
class AttributesMobileHost;
class Block;
class PickerBase;
class ScriptFaults;

// The properties panel ("attributesEditor"): the selected block's
// attributes as the code schema declares them for its command, grouped by
// the schema's attribute groups, filtered by a search text and drawn each
// by the renderer its type, name or value list selects. On the desktop a
// window at the right edge of the editor, between the top bar (and tabs)
// and the bottom bar; on a touch platform its content is drawn in the
// mobile panel's Properties tab (renderMobileContent). It steps aside
// while a game runs, and fires event 20 when its window starts being drawn
// and 21 when it stops, with the shown element's id (-1 without a block).
//
// The shown element is held by GUID, so an undo, a redo or a document
// replacement never leaves it reading freed memory: once the element is
// gone the panel closes. Deferred updates of the running game are flushed
// every frame in edit mode, whether the panel shows or not.
//
// One panel per editor, made by the root UI element; its context's engine
// is the one alive when it was made, which outlives it. Main thread only.
class AttributesEditor : public BaseUI {
 public:
  // A group of the schema with its attributes, in schema order.
  struct AttributeGroup {
    std::string name;
    // The schema's "defaultOpen" of the group (true when unlisted).
    bool defaultOpen = true;
    std::vector<pugi::xml_node> attributes;
  };

  explicit AttributesEditor(std::string name);
  ~AttributesEditor() override;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Shows the block's attributes with an empty search, or hides the panel
  // for an empty block. The block already shown while the panel is open
  // changes nothing, so its search stays.
  void setBlock(std::shared_ptr<Block> block, bool switchTab);
  void open() { isOpen = true; }
  // The window goes in the next frame, with its close event.
  void close() { isOpen = false; }
  // The window was drawn in the latest frame.
  bool isVisible() const { return isWindowVisible; }
  // Whether the View menu hides the panel; the UI root says so each frame.
  // Hidden, it draws as while closed: pending values still reach the
  // running objects, and it reports itself not visible.
  void setHidden(bool value) { hidden = value; }
  // Records whether the window was drawn; a change fires event 20 or 21.
  void setIsWindowVisible(bool visible);
  // The shown block's element id, -1 without a block.
  int getXmlId() const;
  void setMobilePanel(AttributesMobileHost* panel) { mobilePanel = panel; }

  // The search field and the grouped attributes, inside the mobile panel's
  // Properties tab; the on-screen keyboard opens for a field tapped without
  // moving the finger.
  void renderMobileContent();
  // The grouped attributes of another element inside the current window;
  // the panel's own element is left as it was.
  void renderAttributesForNode(pugi::xml_node& node);

  void renderSearchBox();
  // `search` is lower case; empty shows every group under a collapsing
  // header, otherwise the matching attributes under separators.
  void renderAllAttributesGrouped(const std::string& search);
  void renderGroup(const std::string& group, const std::vector<pugi::xml_node>& attributes);
  // One to three attributes named after the group share one row; more get
  // a row each.
  void renderPrefixMatchedAttributes(const std::string& group, const std::vector<pugi::xml_node>& attributes);
  // Draws one attribute's input with the renderer dispatchFor chooses,
  // recorded for agents under `fieldName`, the caption the user reads.
  void renderAttributeInTable(const pugi::xml_node& schemaAttribute, const std::string& fieldName);

  // The visible attributes of the shown command that match `search` (lower
  // case), by group, the groups in the schema's order: a group the schema
  // does not list sits just before "Other" when that is listed, else after
  // every listed group.
  std::vector<AttributeGroup> groupAttributes(const std::string& search) const;
  // A group's attributes named after it (x, y, z in Position, Rotation and
  // Scale too) that do not ask for a new line go to `prefixed`, the rest to
  // `table`, both in order.
  static void splitByPrefix(const std::string& group, const std::vector<pugi::xml_node>& attributes,
                            std::vector<pugi::xml_node>& prefixed, std::vector<pugi::xml_node>& table);
  // "hidden" hides; "showWhen" "key=value" shows when the command's key
  // equals value, "1" and "true" counting as one value and "", "0" and
  // "false" as another (case-sensitive otherwise); without "=" it shows.
  bool isAttributeVisible(const pugi::xml_node& schemaAttribute) const;
  static bool matchesSearch(const pugi::xml_node& schemaAttribute, const std::string& group,
                            const std::string& search);
  // `text` without its first prefix-length bytes when, ignoring ASCII case,
  // it begins with `prefix` and is longer; else `fallback`.
  static std::string stripPrefixIgnoreCase(const std::string& text, const std::string& fallback,
                                           const std::string& prefix);
  // The renderer of an attribute: a file picker of its type, else the
  // picker of its name, else the combo for a list of up to 12 values, else
  // the renderer of its type, else the string input; null when none.
  AttributeRendererBase* dispatchFor(const pugi::xml_node& schemaAttribute) const;

  // Flushes the deferred running-game updates that are due.
  void commitPendingUpdates();

  // 35% of the window's width, held between 350 and 450 pixels (times the
  // pixel ratio above 1).
  static float panelWidthFor(float windowWidth, float pixelRatio);
  float getPanelWidth() const { return size.x; }
  const char* getSearchText() const { return searchBuffer; }
  // As if typed into the search field (cut to whole characters).
  void setSearchText(const std::string& text);
  // The context the renderers share, the deferred updates, and the shown
  // element as of the last frame (empty when none).
  AttributeContext& getContext() { return context; }
  PendingAttributeUpdates& getPendingUpdates() { return pendingUpdates; }
  pugi::xml_node getShownNode() const { return xmlNode; }

  // The editor shell's callbacks (each replaces the one before).
  void setCreateBlockCallback(
      std::function<std::string(const std::string&, const std::map<std::string, std::string>&)> callback);
  void setSelectBlockCallback(std::function<void(int)> callback);
  void setGotoBlockCallback(std::function<void(int)> callback);
  void setEditCodeCallback(
      std::function<void(const std::string&, const std::string&, std::function<void(const std::string&)>)> callback);
  void setSelectResourceNameCallback(
      std::function<void(const std::string&, std::function<void(const std::string&)>)> callback);
  void setUpdatePluginFromServerCallback(std::function<void(pugi::xml_node&, const std::string&)> callback);
  void setSaveShaderDialogCallback(std::function<void(pugi::xml_node&)> callback);
  void setElementEditedCallback(std::function<void(pugi::xml_node&)> callback);
  // The generator's faults the panel shows: the shown element's message in
  // red below the search, its attribute's field outlined.
  void setScriptFaults(std::shared_ptr<const ScriptFaults> faults);

 private:
  static constexpr std::size_t kSearchBytes = 128;

  // Fills the two registries, in the order of their tables.
  void initializeRenderers();
  template <class Renderer, class... Args>
  void addRenderer(const std::string& type, Args&&... args);
  template <class Picker>
  void addNamedPicker(const std::string& name);

  // Finds the shown element again (by GUID once the document's structure
  // changed); closes the panel when it is gone. True while it is shown.
  bool refreshShownElement();
  // The heights of the bars above and below the panel; a missing one
  // counts 0.
  static float chromeHeight(const char* element);
  // After the mobile content is drawn: opens the keyboard for a field that
  // was tapped and let go without moving.
  void handlePendingKeyboardOpen();
  // The shown element's fault, when it has one: "attribute: message" in
  // red, wrapped to the panel, recorded for the UI tracker.
  void renderFault();

  AttributesMobileHost* mobilePanel = nullptr;
  PendingAttributeUpdates pendingUpdates;
  std::unordered_map<std::string, bool> pickerOpenStates;
  AttributeContext context;
  std::unordered_map<std::string, std::unique_ptr<AttributeRendererBase>> renderers;
  std::unordered_map<std::string, std::unique_ptr<PickerBase>> namedPickers;
  bool isOpen = false;
  bool hidden = false;
  // The name of the window drawn last frame; empty when none was.
  std::string shownWindowName;
  bool isWindowVisible = false;
  std::shared_ptr<Block> currentBlock;
  ZrvElementRef shownElement;
  pugi::xml_node xmlNode;
  char searchBuffer[kSearchBytes] = {};
  MobileScrollManager scrollManager;
};

}  // namespace Zorvane3D
