#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace pugi {
class xml_attribute;
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

struct AttributeContext;
struct PendingKeyboardOpen;
class ZrvSourceFiles;

// The base of every attribute renderer of the properties panel: draws one
// row's input for one schema attribute of the selected command and, when
// the user changes the value, writes it. One renderer serves its attribute
// kind in every block, so what it keeps per attribute is keyed by the
// field's label.
//
// Every change made in the panel ends in one of three writes:
// - setValueAndUpdateLua: into the game document through the store (an
//   undoable, autosaved edit), then into the running game as the schema
//   attribute asks: "shaderParamLive" tries a live shader parameter first,
//   "hasAssets" (or "assetLoader") loads the element's assets and then sets
//   the value's cache name, "updateInterval" (ms, above 0) defers the
//   update until the value has stayed unchanged that long; otherwise at
//   once. "paramType" replaces the renderer's Lua type.
// - setLuaValue: the running game only.
// - removeAttributeAndSyncLive: the attribute leaves the document and the
//   running object gets the schema default.
// - writePickedValue: a picker's choice, into the document as it is (empty
//   removes the attribute), then into the running game at once.
// Each write into the document tells the shell that the element was
// edited, which checks it again.
// A write or removal outdates the attribute's older value still waiting
// (deferred, or for its assets), so it never lands afterwards.
// After an immediate or deferred update the element's material object is
// refreshed (nothing for an element that is no material) and the shader
// containing it rebuilt.
//
// Callbacks that fire later (keyboard entries, code-editor saves, asset
// loads) find their element again by GUID: the store renumbers a document
// whenever it loads it again (undo, redo, the Source tab). Nothing is
// written when the element is gone, and only the latest change of an
// element's attribute applies when its asset load ends. Main thread only.
class AttributeRendererBase {
 public:
  AttributeRendererBase() = default;
  virtual ~AttributeRendererBase() = default;
  AttributeRendererBase(const AttributeRendererBase&) = delete;
  AttributeRendererBase& operator=(const AttributeRendererBase&) = delete;

  // Draws the input of the attribute `name` of `command`; `attr` is the
  // command's attribute of that name, empty when it has none.
  virtual void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                      const pugi::xml_node& schemaAttribute) = 0;

  // The panel's context, kept for the renderer's life; null leaves the
  // renderer drawing but writing nothing.
  void setContext(AttributeContext* value);
  AttributeContext* getContext() const { return context; }

  // The value to show: the command's own (even empty), else the schema
  // default, which is what the game uses for an attribute left out. Every
  // input and picker shows its value through this one place. Nothing is
  // written: the attribute joins the document only when the user changes
  // it.
  static std::string getAttributeValue(const pugi::xml_node& command, const std::string& name,
                                       const pugi::xml_node& schemaAttribute);
  // Tokens between "|": an empty token between bars is kept, a trailing
  // empty one dropped, nothing trimmed.
  static std::vector<std::string> splitValues(const std::string& values);
  // ASCII letters lower-cased, other bytes kept.
  static std::string toLowerCase(const std::string& text);
  // `size` times the overlay's pixel ratio when that is above 1.
  float scaledSize(float size) const;
  // True with an engine in the context that runs on a touch platform.
  bool isMobileMode() const;

  // A text field over a caller buffer; on a touch platform a tap opens the
  // on-screen keyboard, whose entry (cut to whole characters) lands in the
  // buffer while this renderer lives. True when the text changed this
  // frame.
  bool inputText(const char* label, char* buffer, std::size_t bufferSize,
                 std::function<void(const std::string&)> onChange, const char* hint, bool numericOnly);
  // A one-line field over the whole value (ImGui id "##" + name + idSuffix)
  // that writes every edit, and removes the attribute when cleared; a
  // numeric one selects its whole text when a click gives it the keyboard.
  // On a touch platform it is read-only and a tap is recorded for the panel.
  bool attributeInputText(const std::string& name, const std::string& value, pugi::xml_node& command,
                          const pugi::xml_node& schemaAttribute, const std::string& type, bool numericOnly,
                          const char* idSuffix);
  // A four-line text area that writes like attributeInputText; a value of
  // kMaxTextAreaBytes or more shows "Text too large to edit (N bytes)".
  bool attributeInputTextMultiline(const std::string& name, const std::string& value, pugi::xml_node& command,
                                   const pugi::xml_node& schemaAttribute, const std::string& type);
  // Records a tap on the field just drawn in getPendingKeyboardOpen(), with
  // a submit callback that writes the entered text (empty removes).
  void trackMobileInputTouch(const std::string& name, const std::string& value, pugi::xml_node& command,
                             const pugi::xml_node& schemaAttribute, const std::string& type, bool numericOnly);
  static PendingKeyboardOpen& getPendingKeyboardOpen();

  // The three writes (see above). setValueAndUpdateLua returns false
  // without an engine (nothing written) and, when updated at once, when the
  // running game refused the update; `onApplied` runs once the running game
  // has the value (a deferred one: once stored).
  bool setValueAndUpdateLua(const std::string& type, const std::string& name, pugi::xml_node& command,
                            const std::string& value, const pugi::xml_node& schemaAttribute,
                            std::function<void()> onApplied);
  bool setLuaValue(const std::string& type, const std::string& name, pugi::xml_node& command,
                   const std::string& value);
  void removeAttributeAndSyncLive(pugi::xml_node& command, const std::string& name,
                                  const pugi::xml_node& schemaAttribute);
  void writePickedValue(const std::string& type, const std::string& name, pugi::xml_node& command,
                        const std::string& value);
  // Defers the update of the command's attribute by `intervalMs`; nothing
  // without the panel's pending store.
  void storeDeferredUpdate(pugi::xml_node& command, const std::string& name, const std::string& value,
                           const std::string& luaType, int intervalMs);

  static constexpr std::size_t kMaxTextAreaBytes = 65536;

 protected:
  AttributeContext* context = nullptr;
  // The engine's document store; empty without an engine in the context.
  std::shared_ptr<ZrvSourceFiles> sourceFiles;

  // The command's own value of `attr`, else getAttributeValue's; but while
  // the field that cleared the attribute is being edited it shows empty,
  // and its default comes back once the user leaves the field (ImGui's
  // active field writes its own text back whenever the two differ).
  std::string shownValue(pugi::xml_attribute attr, pugi::xml_node& command, const std::string& name,
                         const pugi::xml_node& schemaAttribute);
  // After drawing the field of `name`: outlines it in red, with the
  // message as its tooltip, when the command's fault names the attribute.
  void markFault(const pugi::xml_node& command, const std::string& name) const;
  // After drawing an input: while it is being edited, what it writes stays
  // one pending document edit, which becomes one undo step once the input
  // is committed, however long the typing pauses in between; what the
  // game's objects fail to build meanwhile is said once, at the commit.
  void holdStepWhileEditing();
  // Calls `write(renderer, element)` later, when `command` can still be
  // found (by GUID) and this renderer still lives; the callback holds
  // neither.
  std::function<void(const std::string&)> laterWrite(
      pugi::xml_node& command,
      std::function<void(AttributeRendererBase&, pugi::xml_node&, const std::string&)> write);

 private:
  // After the field just drawn under `label`: whether it is being edited
  // and, when `cleared`, that its edit removed the attribute.
  void noteEditing(const std::string& label, bool cleared);

  // ImGui labels of the fields being edited whose edit removed the attribute.
  std::unordered_set<std::string> clearedFields;
  // Lives exactly as long as the renderer: late callbacks hold it weakly.
  const std::shared_ptr<const void> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
