// A whole new document loaded while a field holds its pending edit (an
// agent's edit arriving while the user types): the new document's change
// becomes a step of its own, and the typing, set aside, goes on over it.
#include "engine/document/ZrvSourceFiles.h"

#include "engine/document/ZrvGuid.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/XmlUtils.h"

namespace Zorvane3D {

namespace {

// Elements the new text adds come without GUIDs; the diff finds elements
// by them.
void giveMissingGuids(pugi::xml_node root) {
  XmlTreeWalk::preOrder(root, [](pugi::xml_node node) {
    if (node.type() == pugi::node_element && !node.attribute("guidId")) {
      node.append_attribute("guidId").set_value(ZrvGuid::generate().c_str());
    }
    return XmlTreeWalk::Step::Into;
  });
}

bool parse(pugi::xml_document& document, const std::string& text) {
  try {
    return static_cast<bool>(document.load_buffer(text.data(), text.size(), pugi::parse_default));
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ZrvSourceFiles::isEditHeld() const {
  return historyEnabled && pendingEdit && history.isSeeded() && heldThroughTick != 0 && heldThroughTick >= frameTicks;
}

std::string ZrvSourceFiles::setAsideHeldEdit(const std::string& xmlText, std::vector<XmlMerge::UserOp>& held) {
  held.clear();
  pugi::xml_document* main = getMainSourceFile();
  if (!isEditHeld() || !main) return xmlText;
  pugi::xml_document step;
  pugi::xml_document incoming;
  if (!parse(step, history.currentXml()) || !parse(incoming, xmlText)) return xmlText;
  giveMissingGuids(incoming.first_child());
  // The new text was made from the live document, typing included: its own
  // change is what lies between the two, replayed on the last step.
  const std::vector<XmlMerge::UserOp> change =
      XmlMerge::computeUserDiff(main->first_child(), incoming.first_child(), true);
  held = XmlMerge::computeUserDiff(step.first_child(), main->first_child(), true);
  std::string error;
  if (XmlMerge::applyUserOps(step.first_child(), change, error) != static_cast<int>(change.size())) {
    // Part of the new document's change would be lost on the last step:
    // the new text stands whole instead, the typing in it as it was.
    held.clear();
    return xmlText;
  }
  return XmlUtils::getXmlString(step);
}

std::string ZrvSourceFiles::layHeldEditOver(const std::vector<XmlMerge::UserOp>& held) {
  pugi::xml_document* main = getMainSourceFile();
  if (held.empty() || !main) return {};
  // Over the new document, so what the user commits lands on top of it.
  std::string error;
  const int laid = XmlMerge::applyUserOps(main->first_child(), held, error);
  updateSourceXmlNodeIds(false);
  updateSourceXmlNodeGuids(false);
  mark();
  holdPendingEdit();
  return laid == static_cast<int>(held.size()) ? std::string() : error;
}

}  // namespace Zorvane3D
