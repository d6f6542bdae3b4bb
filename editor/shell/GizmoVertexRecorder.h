#pragma once

#include <memory>

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvEvent;
class ZrvSourceFiles;

// The editor's handler of the vertex gizmo's event 18: writes the moved
// vertices into the object's element, so that the edit is kept in the game
// and replayed when it loads. The element gets one "VertexList" child with
// one "Vertex" per moved vertex, keyed by "num" (the submesh) and "pos"
// (three times the vertex index) and reused when the same vertex moves
// again; "x", "y" and "z" hold the new position less the element's "xAxis",
// "yAxis" and "zAxis". Every change goes through the store's edit
// operations, so a drag stays one undo step. Events of another class, and
// objects without an element, are ignored.
void recordGizmoVertices(Zorvane3DEngine& engine, ZrvSourceFiles& store, const std::shared_ptr<ZrvEvent>& event);

}  // namespace Zorvane3D
