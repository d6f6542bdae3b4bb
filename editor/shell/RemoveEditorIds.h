#pragma once

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

// Strips the document's editor ids and GUIDs ("id", then "guidId") from
// the element and every element below it, in place: a copy that leaves the
// document (a saved shader) carries neither. Walks without recursion, so
// any depth is safe.
void removeEditorIdsRecursive(pugi::xml_node element);

}  // namespace Zorvane3D
