#pragma once

#include <cstdint>

namespace Zorvane3D {

// The event types of the event bus, shared by the whole system. The numbers
// are stable: documents, logs and listeners on both sides of the library
// boundary rely on them.
enum class ZrvEventEnum : std::int32_t {
  None = 0,
  MousePressed = 1,
  MouseReleased = 2,
  MouseMoved = 3,
  MouseOver = 4,
  MouseOut = 5,
  DoubleClick = 6,
  MouseWheel = 7,
  KeyPressed = 8,
  KeyReleased = 9,
  WindowResized = 10,
  FrameRenderingQueued = 11,
  Reserved12 = 12,
  Reserved13 = 13,
  Reserved14 = 14,
  GizmoAttached = 15,
  GizmoDetached = 16,
  GizmoCopy = 17,
  GizmoVerticesMoved = 18,
  BlockSelected = 19,
  AttributeEditorOpened = 20,
  AttributeEditorClosed = 21,
  SkyBoxCreated = 22,
  PrePhysicsStep = 23,
  FarClipChanged = 24,
  MaterialCreated = 25,
  InstanceReactivated = 26,
  AuthenticationChanged = 27,
  GameXmlApplied = 28,
};

}  // namespace Zorvane3D
