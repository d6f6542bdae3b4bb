// "click_element", "type_text" and "select_object": agents act on the editor
// and the game by name or id instead of by coordinates.
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/McpCaptureGuard.h"
#include "editor/mcp/McpIdentifier.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <cctype>
#include <cstdlib>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr const char* kNotTrackedWhilePlaying =
    "No game element matched, and the editor UI isn't tracked while a game runs \xE2\x80\x94 stop the game to click "
    "editor widgets, or recheck the name/id (get_ui_info / get_editor_ui).";

// The kind is put into the message as it was sent, so a default call reads "No auto element
// matches ...".
json noMatch(const std::string& kind, const std::string& description) {
  return ZrvMcpTools::errorResult("No " + kind + " element matches " + description +
                                  " \xE2\x80\x94 see get_editor_ui / get_ui_info for the current names.");
}

}  // namespace

// Looks for an editor widget first and for a game element only if none was found, then queues one
// click at the centre of whichever matched. With the default kind, a widget therefore wins over a
// game element of the same name.
json ZrvMcpTools::clickElement(const json& arguments) {
  // The guard is a named local so that it lives until the method returns; armed() then tells
  // whether the editor UI can be searched at all.
  const McpCaptureGuard capture(*uiTracker);
  const McpIdentifier::Identifier target = McpIdentifier::readIdentifier(arguments);
  if (!target.given()) return errorResult("click_element needs 'name' or 'id' (from get_editor_ui or get_ui_info).");
  // Only "game" and "editor" are compared below, so another string behaves like "auto". A value
  // that is not a string makes value() throw.
  const std::string kind = arguments.value("kind", std::string("auto"));
  const OgreBites::ButtonType button = McpArguments::buttonArgument(arguments);

  // An editor widget found by id may have an empty label.
  bool targetFound = false;
  std::string label;
  float centreX = 0.0f;
  float centreY = 0.0f;
  // Kept in a variable because the failure message further down depends on whether the editor was
  // really searched.
  const bool editorSearched = kind != "game" && capture.armed();
  if (editorSearched) {
    const ZrvImguiUiTracker::UiTarget widget = uiTracker->findTarget(target.name, target.id, target.byId, true);
    // A match that is out of view ends the call here. Falling through would let a game element
    // with the same name take the click instead.
    if (widget.found && !widget.visible) {
      return errorResult("Editor component '" + widget.label +
                         "' is scrolled out of view \xE2\x80\x94 scroll its panel (send_input type 'scroll') and "
                         "retry.");
    }
    if (widget.found) {
      targetFound = true;
      label = widget.label;
      centreX = widget.center.x;
      centreY = widget.center.y;
    } else if (kind == "editor") {
      return noMatch(kind, target.describe());
    }
  } else if (kind == "editor") {
    return errorResult(kNotTrackedWhilePlaying);
  }
  if (!targetFound) {
    // The name or id that found no widget is now tried on the game's 2D objects. Their ids are
    // ints, so the wider parsed id is clamped before the lookup.
    ZrvBase2D* element =
        target.byId ? engine->get2DObjectByXmlId(McpArguments::clampToInt(target.id))
                    : engine->get2DObjectByName(target.name);
    if (element == nullptr) {
      // With "auto" in edit mode both places were searched, so the plain no-match text is right.
      // With "auto" during a game only the game was searched, and the agent is told that the
      // editor was left out.
      return editorSearched || kind == "game" ? noMatch(kind, target.describe())
                                              : errorResult(kNotTrackedWhilePlaying);
    }
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    element->getCachedBounds(left, top, right, bottom);
    // Bounds are refused only when both width and height are empty. A flat box such as 10..50 by
    // 20..20 passes and is clicked at 30,20.
    if ((right <= left && bottom <= top) || !element->isOnShownLevel()) {
      return errorResult("Game element '" + element->getName() +
                         "' has no on-screen bounds (hidden or not drawn yet) \xE2\x80\x94 see get_ui_info.");
    }
    label = element->getName();
    centreX = (left + right) * 0.5f;
    centreY = (top + bottom) * 0.5f;
  }
  // The cast drops the fraction: edges at 10 and 31 give a centre of 20.5 and a click at 20.
  // Clamping comes after it, on the whole pixel that is queued and reported.
  int x = static_cast<int>(centreX);
  int y = static_cast<int>(centreY);
  clampToWindow(x, y);
  const float hold = McpArguments::floatArgument(arguments, "holdSeconds", kDefaultHoldSeconds, 0.0f, 10.0f);
  std::string error;
  if (!engine->queueSyntheticClick(x, y, button, hold, error)) return errorResult(error);
  return textResult("Clicked " + label + " at " + std::to_string(x) + "," + std::to_string(y) + ". " + kQueuedText);
}

// Types by queueing a left click on the input and then the text. The arguments are checked first,
// then edit mode, then the target, so nothing is queued unless all of these hold.
json ZrvMcpTools::typeText(const json& arguments) {
  const McpCaptureGuard capture(*uiTracker);
  const std::string text = arguments.value("text", std::string());
  if (text.empty()) return errorResult("type_text needs 'text' to type.");
  const McpIdentifier::Identifier input = McpIdentifier::readIdentifier(arguments);
  if (!input.given()) return errorResult("type_text needs 'name' or 'id' of an input component (get_editor_ui).");
  const bool append = arguments.value("append", false);
  if (!capture.armed()) return errorResult("type_text works in edit mode only \xE2\x80\x94 a game is running.");
  const ZrvImguiUiTracker::UiTarget target = uiTracker->findTarget(input.name, input.id, input.byId, false);
  if (!target.found) {
    return errorResult("No editor input matches " + input.describe() +
                       " \xE2\x80\x94 call get_editor_ui (interactiveOnly:true) to list inputs.");
  }
  // Checked before visibility, so that an agent is not told to scroll to a component that could
  // not take text anyway.
  if (!target.isInput) {
    return errorResult("Component '" + target.label +
                       "' is not a text input \xE2\x80\x94 use click_element for it, or pick an 'input' component "
                       "from get_editor_ui.");
  }
  if (!target.visible) {
    return errorResult("Input '" + target.label +
                       "' is scrolled out of view \xE2\x80\x94 scroll its panel (send_input type 'scroll') and retry.");
  }
  int x = static_cast<int>(target.center.x);
  int y = static_cast<int>(target.center.y);
  clampToWindow(x, y);
  std::string error;
  // The click has to be queued before the text, since it is what gives the input the keyboard
  // focus. If the text is then refused, the click is already in the queue.
  if (!engine->queueSyntheticClick(x, y, OgreBites::BUTTON_LEFT, kDefaultHoldSeconds, error)) return errorResult(error);
  // The flag is the inverse of "append": a call that leaves it out passes true here.
  if (!engine->queueSyntheticText(text, !append, error)) return errorResult(error);
  return textResult("Typing into " + target.label + ": \"" + text + "\". " + kQueuedText);
}

json ZrvMcpTools::selectObject(const json& arguments) {
  const std::string id = arguments.value("id", std::string());
  // get_game_xml writes an element's id as its bare number ("42"); the
  // older "n42" form is read the same.
  const std::size_t digits = !id.empty() && id[0] == 'n' ? 1 : 0;
  // "42" is read from its first character and "n42" from its second. An empty id and a bare "n"
  // fail the length test, and "-5" fails the digit test. The cast is needed because isdigit is
  // undefined for negative char values.
  if (id.size() <= digits || (digits == 0 && !std::isdigit(static_cast<unsigned char>(id[0])))) {
    return errorResult("id must be a node id from get_game_xml: the element's id attribute, e.g. 42.");
  }
  // strtoll holds at its own range on overflow; the editor takes an int.
  const long long number = std::strtoll(id.c_str() + digits, nullptr, 10);
  editor->selectBlockByXmlId(McpArguments::clampToInt(number), true);
  // The text says "requested" because no outcome of the selection is looked at here; the answer is
  // the same for each id that passes the check.
  return textResult("Selection requested for " + id + ".");
}

}  // namespace Zorvane3D
