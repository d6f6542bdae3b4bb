#pragma once

#include <string>

namespace pugi {
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

class CodeSchema;
class Zorvane3DEngine;

// Attributes whose every write adds to their object rather than setting it
// (the schema marks them "appends": a List's "addItem" adds an item). The
// attribute bridge does not assign them: the object is made again from its
// element, so it holds what the document holds however often the value
// changed on the way (each keystroke of a field writes it).
namespace AppendingAttributes {

// The element of `xmlId` when `schema` marks its attribute `attrName`
// "appends"; else an empty node.
pugi::xml_node elementAppending(Zorvane3DEngine& engine, CodeSchema* schema, int xmlId,
                                const std::string& attrName);
// The element's live 2D object torn down at once and the element run again
// as a dropped one runs, with the 2D gizmo moved over to the new object.
// False, with nothing torn down, for an element without one or one inside a
// condition, an animation or an action list (the running game makes it).
bool remake2DObject(Zorvane3DEngine& engine, pugi::xml_node element);

}  // namespace AppendingAttributes

}  // namespace Zorvane3D
