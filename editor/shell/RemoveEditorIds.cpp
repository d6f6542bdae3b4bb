/*
 * Drops both attributes from a node, then returns Step::Into to send the walk on to its children.
 */
#include "editor/shell/RemoveEditorIds.h"

#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

namespace Zorvane3D {

void removeEditorIdsRecursive(pugi::xml_node element) {
  XmlTreeWalk::preOrder(element, [](pugi::xml_node node) {
    node.remove_attribute("id");
    node.remove_attribute("guidId");
    return XmlTreeWalk::Step::Into;
  });
}

}  // namespace Zorvane3D
