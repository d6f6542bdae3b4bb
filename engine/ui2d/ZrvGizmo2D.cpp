/*
 * Lets the mouse pick one on-screen object, drag it by handles and write its new place into the
 * document. Listeners on the engine's event bus feed the handlers: a press either grabs a handle
 * or remembers the object under the pointer, a move drags or updates the hover, and a release ends
 * the drag or attaches the remembered object. The grabbed handle and the pending click are shared
 * by these handlers, so letting go or disabling clears both. Hit tests work in screen pixels,
 * while object positions and drag offsets are in canvas units. Drawing also notices an attached
 * object that has died and reports it as detached.
 */
#include "engine/ui2d/ZrvGizmo2D.h"

#include "engine/app/ImGuiWindowLayer.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvGizmo2DEvent.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

// Handle geometry, screen pixels from the anchor.
constexpr float kArrowLength = 80.0f;
// Shared by the drawn tip and the hit strips, so an arrow can be grabbed up to its very point.
constexpr float kArrowTip = 98.0f;
constexpr float kArrowHalfWidth = 9.0f;
constexpr float kLineThickness = 4.0f;
// One pixel wider to each side than the arrow head, so the whole head can be grabbed.
constexpr float kHitHalfWidth = 10.0f;
constexpr float kCenterHalf = 10.0f;
// How far a click may travel between press and release and still select.
constexpr float kClickTolerance = 8.0f;
// Room round the drawing for the lines' thickness.
constexpr float kWindowMargin = 4.0f;

// All four edges count as inside: with an anchor at x 100 the x strip still takes 198 but not 199.
bool inside(const ZrvBase2D::Bounds& r, float px, float py) {
  return r.left <= px && px <= r.right && r.top <= py && py <= r.bottom;
}

}  // namespace

ZrvGizmo2D::ZrvGizmo2D()
    : keyboard(engine ? engine->getKeyboard() : nullptr),
      sourceFiles(ZrvSourceFiles::getInstance()),
      mouseManager(ZrvMouseManager::getInstance()) {
  initEvents();
}

ZrvGizmo2D::~ZrvGizmo2D() {
  // The bus callbacks capture a raw `this`, so each one has to go before the object does. Without
  // a live engine the event manager is asked directly with the same type and id pairs.
  Zorvane3DEngine* live = liveEngine();
  for (const auto& [type, id] : busListeners) {
    if (live) {
      live->removeEventListener(type, id);
    } else {
      ZrvEventManager::getInstance()->removeEventListener(type, id);
    }
  }
}

void ZrvGizmo2D::initEvents() {
  Zorvane3DEngine* live = liveEngine();
  // With no live engine nothing is registered, and the gizmo reacts only to direct calls of its
  // handlers.
  if (!live) return;
  // Keeps each id together with its type, because the destructor needs both to unregister.
  const auto add = [&](ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> callback) {
    busListeners.emplace_back(type, live->addEventListener(type, std::move(callback), ZrvListenerMode::Always));
  };
  // The cast gives null for an event of another class. It is checked here because the key handler
  // takes a plain int; the mouse handlers below check for null themselves.
  add(ZrvEventEnum::KeyReleased, [this](std::shared_ptr<ZrvEvent> event) {
    if (const auto key = std::dynamic_pointer_cast<ZrvKeyboardEvent>(event)) onKeyReleased(key->getKey());
  });
  add(ZrvEventEnum::MousePressed, [this](std::shared_ptr<ZrvEvent> event) {
    onMousePressedEvent(std::dynamic_pointer_cast<ZrvMouseEvent>(event));
  });
  add(ZrvEventEnum::MouseReleased, [this](std::shared_ptr<ZrvEvent> event) {
    onMouseReleasedEvent(std::dynamic_pointer_cast<ZrvMouseEvent>(event));
  });
  add(ZrvEventEnum::MouseMoved, [this](std::shared_ptr<ZrvEvent> event) {
    onMouseMovedEvent(std::dynamic_pointer_cast<ZrvMouseEvent>(event));
  });
}

void ZrvGizmo2D::setEnable(bool enable) {
  // Enabling twice must not disturb a running drag, so an unchanged state returns before the
  // reset.
  if (enable == enabled) return;
  enabled = enable;
  resetMouseDown();
  if (!enable) detach();
}

void ZrvGizmo2D::attach(ZrvBase2D* object) {
  if (!enabled || !object) return;
  std::weak_ptr<ZrvBase2D> held = object->weak_from_this();
  // An object no shared pointer owns gives an empty weak pointer. Returning here leaves the 3D
  // gizmo and the current selection untouched.
  if (held.expired()) return;
  Zorvane3DEngine* live = liveEngine();
  if (live) {
    if (const auto gizmo3D = live->getGizmo(); gizmo3D && gizmo3D->getAttachedObj()) gizmo3D->detach();
  }
  // A dead selection reads as null and so differs from `object`. It enters this branch too, and
  // its detach event is fired before the attach event of the new one.
  if (object != getAttachedObj()) {
    if (holdsObject()) detach();
    attachedObj = std::move(held);
    activeElement = Gizmo2DElement::None;
    hoverElement = Gizmo2DElement::None;
    pendingSelection.reset();
  }
  if (live) live->fireEvents(ZrvEventEnum::GizmoAttached, std::make_shared<ZrvGizmo2DEvent>(ZrvEventEnum::GizmoAttached, object));
}

bool ZrvGizmo2D::holdsObject() const {
  // Also an object that went away unnoticed, so listeners learn that the
  // selection is gone.
  const std::weak_ptr<ZrvBase2D> none;
  // An empty weak pointer and an expired one both lock to null, but the expired one still has its
  // control block. Owner order tells them apart: only a pointer equivalent to the empty one
  // compares false both ways.
  return attachedObj.owner_before(none) || none.owner_before(attachedObj);
}

void ZrvGizmo2D::detach() {
  resetMouseDown();
  if (!holdsObject()) return;
  // Emptied before the event is fired, so a listener that asks finds nothing attached, and one
  // that calls detach() again gets no second event.
  attachedObj.reset();
  if (Zorvane3DEngine* live = liveEngine()) {
    live->fireEvents(ZrvEventEnum::GizmoDetached, std::make_shared<ZrvEvent>(ZrvEventEnum::GizmoDetached));
  }
}

void ZrvGizmo2D::handleObjectRemoved(ZrvBase2D* object) {
  if (!object) return;
  // An expired reference is the object being destroyed right now (or one
  // gone before): either way it is not there to hold.
  const auto pending = pendingSelection.lock();
  if (!pending || pending.get() == object) pendingSelection.reset();
  const auto attached = attachedObj.lock();
  // When nothing was held, detach() fires no event, so the unattached case needs no test of its
  // own here.
  if (!attached || attached.get() == object) detach();
}

// The temporary owner ends with this call, so the pointer is valid only while someone else keeps
// the object alive.
ZrvBase2D* ZrvGizmo2D::getAttachedObj() const { return attachedObj.lock().get(); }

std::shared_ptr<ZrvBase2D> ZrvGizmo2D::attachedOrDetach() {
  // Returned as an owner, so the object cannot die while the caller works on it.
  std::shared_ptr<ZrvBase2D> attached = attachedObj.lock();
  // Only an object that went away is let go: with none held there is
  // nothing to drop, and a click pending between its press and its release
  // (a frame is drawn between them) must stay.
  if (!attached && holdsObject()) detach();
  return attached;
}

void ZrvGizmo2D::resetMouseDown() {
  activeElement = Gizmo2DElement::None;
  hoverElement = Gizmo2DElement::None;
  pendingSelection.reset();
}

bool ZrvGizmo2D::show2DOn() const {
  const Zorvane3DEngine* live = liveEngine();
  return live && live->show2D;
}

bool ZrvGizmo2D::isGizmoVisible() const {
  const ZrvBase2D* attached = getAttachedObj();
  return enabled && attached && show2DOn() && attached->isShown();
}

bool ZrvGizmo2D::isSelectableObject(const ZrvBase2D* object) const {
  // An id above zero is required because a drag writes to the document element found by that id.
  return object && object != this && object->getGizmoEnabled() && object->getXmlId() > 0 && object->isShown();
}

ZrvBase2D* ZrvGizmo2D::findSelectableObjectAt(float px, float py) const {
  Zorvane3DEngine* live = liveEngine();
  if (!live) return nullptr;
  // Objects drawn later cover earlier ones: the last one listed wins.
  const auto& objects = live->getObjectList2D();
  // Objects that cannot be selected are skipped rather than ending the search, so a hidden one on
  // top lets the one below be picked.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    ZrvBase2D* object = it->get();
    if (isSelectableObject(object) && object->isPointInside(px, py)) return object;
  }
  return nullptr;
}

bool ZrvGizmo2D::isCapturingScreenPoint(float px, float py) const {
  if (!enabled || !show2DOn()) return false;
  // Handles reach beyond the object: with the anchor at (100, 100) the point (90, 90) is captured
  // by the centre square though the object starts at 100.
  if (isGizmoVisible() && elementAt(px, py) != Gizmo2DElement::None) return true;
  return findSelectableObjectAt(px, py) != nullptr;
}

ImVec2 ZrvGizmo2D::getAnchorScreenPosition() const {
  const ZrvBase2D* attached = getAttachedObj();
  if (!attached) return ImVec2(0.0f, 0.0f);
  // Canvas to screen: on a 640 x 360 viewport canvas (100, 100) lands at pixel (50, 50).
  return ImVec2(convertXToScreen(attached->getX()), convertYToScreen(attached->getY()));
}

ZrvBase2D::Bounds ZrvGizmo2D::getXAxisHitRect(const ImVec2& a) {
  // For an anchor at (100, 100) this spans x 100 to 198 and y 90 to 110.
  return {a.x, a.y - kHitHalfWidth, a.x + kArrowTip, a.y + kHitHalfWidth};
}

ZrvBase2D::Bounds ZrvGizmo2D::getYAxisHitRect(const ImVec2& a) {
  return {a.x - kHitHalfWidth, a.y, a.x + kHitHalfWidth, a.y + kArrowTip};
}

ZrvBase2D::Bounds ZrvGizmo2D::getCenterHitRect(const ImVec2& a) {
  return {a.x - kCenterHalf, a.y - kCenterHalf, a.x + kCenterHalf, a.y + kCenterHalf};
}

Gizmo2DElement ZrvGizmo2D::elementAt(float px, float py) const {
  if (!getAttachedObj()) return Gizmo2DElement::None;
  const ImVec2 anchor = getAnchorScreenPosition();
  // The two arrow strips overlap only within the centre square, so once it is tested first, the
  // order of the arrows does not matter.
  if (inside(getCenterHitRect(anchor), px, py)) return Gizmo2DElement::Center;
  if (inside(getXAxisHitRect(anchor), px, py)) return Gizmo2DElement::XAxis;
  if (inside(getYAxisHitRect(anchor), px, py)) return Gizmo2DElement::YAxis;
  return Gizmo2DElement::None;
}

void ZrvGizmo2D::onMousePressedEvent(const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!event || !enabled || !show2DOn() || event->getButton() != OgreBites::BUTTON_LEFT) return;
  const auto mx = static_cast<float>(event->getX());
  const auto my = static_cast<float>(event->getY());
  // Handles come before objects, so a handle lying over another object starts a drag instead of
  // selecting that object.
  if (isGizmoVisible()) {
    const Gizmo2DElement element = elementAt(mx, my);
    if (element != Gizmo2DElement::None) {
      const ZrvBase2D* attached = getAttachedObj();
      activeElement = element;
      // Every drag step is computed from these start values and not from the previous step, so
      // rounding does not add up.
      dragStartObjX = attached->getX();
      dragStartObjY = attached->getY();
      dragStartMouseX = convertRealXTo1280(mx);
      dragStartMouseY = convertRealYTo720(my);
      return;
    }
  }
  ZrvBase2D* found = findSelectableObjectAt(mx, my);
  // A press on empty canvas clears the pending click but leaves the attached object attached.
  pendingSelection = found ? found->weak_from_this() : std::weak_ptr<ZrvBase2D>{};
  // Kept in screen pixels, unlike the drag start, since the click tolerance is measured in pixels.
  pressX = mx;
  pressY = my;
}

void ZrvGizmo2D::onMouseMovedEvent(const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!event || !enabled) return;
  const auto mx = static_cast<float>(event->getX());
  const auto my = static_cast<float>(event->getY());
  // If the object died during the drag, attachedOrDetach() has already ended the drag, and control
  // falls through to the hover update, which yields None.
  if (activeElement != Gizmo2DElement::None && attachedOrDetach()) {
    // Without a mouse manager the button counts as up, so the first move ends the drag.
    if (mouseManager && mouseManager->isMouseButtonDown(OgreBites::BUTTON_LEFT)) {
      moveAttachedObj(mx, my);
    } else {
      // The release happened where the gizmo did not hear it.
      resetMouseDown();
    }
    return;
  }
  hoverElement = isGizmoVisible() ? elementAt(mx, my) : Gizmo2DElement::None;
}

void ZrvGizmo2D::onMouseReleasedEvent(const std::shared_ptr<ZrvMouseEvent>& event) {
  // No test of `enabled` is needed: disabling has already cleared both the active handle and the
  // pending click.
  if (!event || event->getButton() != OgreBites::BUTTON_LEFT) return;
  if (activeElement != Gizmo2DElement::None) {
    activeElement = Gizmo2DElement::None;
    return;
  }
  const std::shared_ptr<ZrvBase2D> pending = pendingSelection.lock();
  // Cleared whatever the outcome, so one press can lead to one selection at most.
  pendingSelection.reset();
  if (!pending) return;
  const auto mx = static_cast<float>(event->getX());
  const auto my = static_cast<float>(event->getY());
  // Each axis is judged on its own, and the same object must still be on top at the release point.
  if (Zorvane3DUtils::isWithinTolerance(mx, pressX, kClickTolerance) &&
      Zorvane3DUtils::isWithinTolerance(my, pressY, kClickTolerance) && findSelectableObjectAt(mx, my) == pending.get()) {
    attach(pending.get());
  }
}

void ZrvGizmo2D::onKeyReleased(int key) {
  if (!enabled || !getAttachedObj() || !keyboard) return;
  if (key == keyboard->getKeyCode("Esc")) detach();
}

void ZrvGizmo2D::moveAttachedObj(float mx, float my) {
  const std::shared_ptr<ZrvBase2D> attached = attachedOrDetach();
  if (!attached) return;
  // On a 640 x 360 viewport a press at x 100 is canvas 200. A move to 164 is canvas 328, so an
  // object that began at 100 goes to 328 - 200 + 100 = 228.
  float nx = convertRealXTo1280(mx) - dragStartMouseX + dragStartObjX;
  float ny = convertRealYTo720(my) - dragStartMouseY + dragStartObjY;
  // An arrow pins the other coordinate to its start value; the centre leaves both free.
  if (activeElement == Gizmo2DElement::XAxis) ny = dragStartObjY;
  if (activeElement == Gizmo2DElement::YAxis) nx = dragStartObjX;
  attached->setX(nx);
  attached->setY(ny);
  Zorvane3DEngine* live = liveEngine();
  if (!live || !sourceFiles) return;
  pugi::xml_node node = live->getXmlNodeById(attached->getXmlId());
  // The object has already moved by now; without a document element only the writing is skipped.
  if (!node) return;
  sourceFiles->setAttribute(node, "x", nx);
  sourceFiles->setAttribute(node, "y", ny);
}

void ZrvGizmo2D::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  // The attached object is checked first, so its loss is reported even while 2D drawing is off or
  // no ImGui context exists.
  if (!attachedOrDetach() || !isGizmoVisible() || !ImGui::GetCurrentContext()) return;
  const ZrvBase2D* attached = getAttachedObj();
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  attached->getCachedBounds(left, top, right, bottom);
  const ImVec2 a = getAnchorScreenPosition();
  // A window of its own over the object: objects that draw in windows of
  // their own (lists, text inputs) cover the background, and the gizmo is
  // drawn over them, yet under the panels that lie over them.
  const ImVec2 min(std::min(left, a.x - kHitHalfWidth) - kWindowMargin,
                   std::min(top, a.y - kHitHalfWidth) - kWindowMargin);
  const ImVec2 max(std::max(right, a.x + kArrowTip) + kWindowMargin,
                   std::max(bottom, a.y + kArrowTip) + kWindowMargin);
  // ImGui refuses a window placed at no number.
  if (!std::isfinite(min.x) || !std::isfinite(min.y) || !std::isfinite(max.x) || !std::isfinite(max.y)) return;
  ImGui::SetNextWindowPos(min, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // NoInputs keeps the window from taking the mouse from what lies under it; the gizmo hears the
  // mouse through the event bus instead.
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("##zrvGizmo2D", nullptr, kFlags)) {
    ImGuiWindowLayer::placeOverWindowsBegunSoFar(ImGui::GetCurrentWindow());
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Lifts the clipping to the window's own rectangle; the pop below has to match it.
    list->PushClipRectFullScreen();
    drawHandles(*list, ImVec2(left, top), ImVec2(right, bottom), a);
    list->PopClipRect();
  }
  // ImGui wants End() after every Begin(), also when Begin() returned false, so it stands outside
  // the block.
  ImGui::End();
  ImGui::PopStyleVar(2);
}

void ZrvGizmo2D::drawHandles(ImDrawList& list, const ImVec2& outlineMin, const ImVec2& outlineMax,
                             const ImVec2& a) const {
  list.AddRect(outlineMin, outlineMax, IM_COL32(255, 180, 40, 255), 0.0f, 0, 2.0f);

  // During a drag only the grabbed handle lights up; the hovered one counts when none is active.
  const auto highlighted = [this](Gizmo2DElement element) {
    return activeElement == element || (activeElement == Gizmo2DElement::None && hoverElement == element);
  };
  const ImU32 xColour =
      highlighted(Gizmo2DElement::XAxis) ? IM_COL32(255, 80, 80, 255) : IM_COL32(220, 40, 40, 200);
  // The shaft stops at 80 pixels, where the base of the head begins, and the head runs on to 98.
  list.AddLine(a, ImVec2(a.x + kArrowLength, a.y), xColour, kLineThickness);
  list.AddTriangleFilled(ImVec2(a.x + kArrowTip, a.y), ImVec2(a.x + kArrowLength, a.y - kArrowHalfWidth),
                         ImVec2(a.x + kArrowLength, a.y + kArrowHalfWidth), xColour);
  const ImU32 yColour =
      highlighted(Gizmo2DElement::YAxis) ? IM_COL32(80, 255, 80, 255) : IM_COL32(40, 200, 40, 200);
  list.AddLine(a, ImVec2(a.x, a.y + kArrowLength), yColour, kLineThickness);
  list.AddTriangleFilled(ImVec2(a.x, a.y + kArrowTip), ImVec2(a.x - kArrowHalfWidth, a.y + kArrowLength),
                         ImVec2(a.x + kArrowHalfWidth, a.y + kArrowLength), yColour);
  const ImU32 centerColour =
      highlighted(Gizmo2DElement::Center) ? IM_COL32(120, 220, 255, 230) : IM_COL32(60, 180, 255, 160);
  // Drawn last, so it covers the start of both shafts, just as the centre wins the hit test there.
  list.AddRectFilled(ImVec2(a.x - kCenterHalf, a.y - kCenterHalf), ImVec2(a.x + kCenterHalf, a.y + kCenterHalf),
                     centerColour, 0.0f);
}

}  // namespace Zorvane3D
