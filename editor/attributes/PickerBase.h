#pragma once

#include "editor/attributes/AttributeRendererBase.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

struct ImVec4;

namespace Zorvane3D {

// What every picker's popup shares: its placement, window flags and search
// bar, the open state per picker key (kept in the panel, through the
// context, so it survives a change of block) and the value the attribute
// had when its popup opened, with the bottom row "Ok", "Clear" and "Cancel".
//
// A picker stores the opening value before it first opens its popup
// (storeInitialValue unless hasInitialValue), calls setupPickerPopup right
// before it begins the popup with getPickerWindowFlags(), and hands
// getInitialValue(key) to drawPickerBottomButtons. Every way of closing
// ends with setPickerOpen(key, false) and clearInitialValue(key), so the
// next opening stores the value of that moment. Main thread only.
class PickerBase : public AttributeRendererBase {
 public:
  // Position, size and size limits of the next window: half the viewport's
  // width and 0.7 of its height, centred, placed when it appears (the user
  // may move and resize it, down to scaled 200 x 200); on a touch platform
  // the whole viewport above the on-screen keyboard, placed every frame.
  void setupPickerPopup(const std::string& key);
  int getPickerWindowFlags() const;
  // A bordered strip with the search field and a "Clear" button that
  // empties the whole buffer. `childId` (not null) names the strip and
  // makes the labels unique.
  void drawSearchBar(const char* childId, char* buffer, std::size_t bufferSize, const char* hint);

  // Open states live in the panel; without a context every key reads as
  // closed and setPickerOpen does nothing.
  bool isPickerOpen(const std::string& key) const;
  void setPickerOpen(const std::string& key, bool open);

  void storeInitialValue(const std::string& key, const std::string& value);
  std::string getInitialValue(const std::string& key) const;
  bool hasInitialValue(const std::string& key) const;
  void clearInitialValue(const std::string& key);

  // The bottom row of the current popup, centred unless `extraButtons`
  // (drawn first) reach past the centre. "Ok" keeps what was chosen and
  // closes; "Clear" leaves the attribute present and empty and keeps the
  // popup open; "Cancel" writes back `initialValue` (an empty one leaves
  // the attribute present and empty) and closes.
  void drawPickerBottomButtons(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                               const std::string& initialValue, bool showOk, bool showClear, bool showCancel,
                               const std::function<void()>& extraButtons);

 protected:
  // Room left under a picker's list for its button row, before scaling.
  static constexpr float kListBottomRoom = 50.0f;
  // The width of a list's check-box column, before scaling.
  static constexpr float kSelectColumnWidth = 50.0f;
  // The colour of a list's notices (no document, nothing to list).
  static ImVec4 noticeColour();
  static constexpr std::size_t kRowValueBytes = 256;
  // Rows of pickers whose values list several names show more of them.
  static constexpr std::size_t kListRowValueBytes = 512;
  // The first 255 bytes of `value`, cut on a whole UTF-8 character and
  // zero-terminated: what a row shows of it.
  static void copyShownValue(const std::string& value, char (&buffer)[kRowValueBytes]);
  // The row of a picker that names its value: the value read-only (its
  // first shownBytes - 1 bytes, cut on a whole UTF-8 character; the
  // attribute keeps it whole) and a "..." button. True when "..." was
  // pressed.
  bool drawValueRow(const std::string& name, const std::string& value, std::size_t shownBytes = kRowValueBytes);

  // The bottom row of the pickers that can create what they name: "Add",
  // "Ok", "Clear" and "Cancel", centred. Which one was pressed.
  enum class FooterButton { None, Add, Ok, Clear, Cancel };
  FooterButton drawAddOkClearCancelRow();
  // What Ok, Clear and Cancel do (Add and None do nothing here): Ok closes,
  // Clear writes "", Cancel writes back the opening value and closes.
  // `reselect` hears the value written, for the picker's own selection.
  void applyFooterButton(FooterButton button, const std::string& name, pugi::xml_node& command,
                         const pugi::xml_node& schemaAttribute, const std::string& type,
                         const std::function<void(const std::string&)>& reselect = nullptr);
  // Writes `value` as `type` into the document and the running game; an
  // empty value replaces the attribute, which ends present, empty and last
  // among the command's attributes.
  void rewriteAttribute(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                        const std::string& value, const std::string& type = "string");
  // Records the check box or radio button just drawn (its label is only
  // an id) under `label`, checked or not, so outside agents find a row by
  // the name it shows.
  static void recordRowControl(const std::string& label, bool checked);
  // Asks the shell for a new `commandName` element named `blockName`: the
  // shell's answer, the new element's id, or empty when nothing was created
  // (also without a shell callback). The shell may read the document again,
  // so `command` is then found again by GUID (empty when it is gone).
  std::string createBlock(const std::string& commandName, const std::string& blockName, pugi::xml_node& command);
  // Forgets the popup's open state and opening value, and closes it.
  void closePopup(const std::string& name);
  // After a popup's window: a popup that its close button or Escape shut
  // (`open` false) while still marked open is forgotten.
  void forgetClosedPopup(const std::string& name, bool open);

 private:
  std::unordered_map<std::string, std::string> initialValues;
};

}  // namespace Zorvane3D
