// Pressing, selecting and dragging blocks in the Workflow: the press and
// hold rules (mouse and touch), the floating copy under the mouse, the
// auto-scroll near the Workflow's edges, the drop line, and the cancel by
// right click, two-finger tap or Escape.
#include "editor/blocks/Block.h"

#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "editor/blocks/ContextMenu.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/input/TouchTracker.h"
#include "engine/script/ScriptParser.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

namespace Zorvane3D {

namespace {

// Turns a press on a block into a selection or a drag, and follows the drag to its drop or cancel.
// A block's draw() calls detectDragBegin() inside its own window, after its children;
// onDragBegin() then keeps the pressed block as dragSource and a floating copy as dragBlock. After
// the tree is drawn, the main block's detectDragDrop() handles cancels, scrolling, the drop and
// the copy. In between, draw() picks dragTarget, which canDrop() and the insertion line read. The
// drag state is shared by all blocks, so one drag runs at a time.
constexpr double kMouseHoldSeconds = 0.2;
constexpr double kTouchHoldSeconds = 0.5;
constexpr float kTouchScrollDrift = 5.0f;
constexpr float kTouchHoldRadius = 10.0f;
constexpr float kScrollMargin = 50.0f;
constexpr float kLineInset = 10.0f;
constexpr float kLineThickness = 3.0f;
// ImGui packs alpha into the highest byte and red into the lowest, so this is opaque red.
constexpr ImU32 kForbiddenLine = 0xFF0000FFu;

bool onMobile() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context && context->isMobile();
}

}  // namespace

bool Block::isDragging() { return dragBlock || BlockTemplate::draggedTemplate; }

bool Block::isPointInWindow(const char* windowName, ImVec2 point) {
  const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
  // A window begun in this frame or the last one counts, so the test also works before its
  // Begin(). A closed window keeps its old rectangle and must not match.
  if (!window || !(window->Active || window->WasActive)) return false;
  return point.x >= window->Pos.x && point.y >= window->Pos.y && point.x <= window->Pos.x + window->Size.x &&
         point.y <= window->Pos.y + window->Size.y;
}

bool Block::isMouseOverWorkflowArea(ImVec2 point) {
  if (isPointInWindow("Workflow", point)) return true;
  return workflow && workflow->isWorkflowTabActive() && isPointInWindow("MobilePanel", point);
}

bool Block::isMouseOverWorkflowArea() { return isMouseOverWorkflowArea(ImGui::GetIO().MousePos); }

// Another block's pressedBlock is left alone, while the time, position and selection mark are
// cleared in either case.
void Block::clearPress() {
  if (pressedBlock.get() == this) pressedBlock.reset();
  pressTime = 0;
  pressPos = ImVec2(0, 0);
  selectedOnPress = false;
}

void Block::detectDragBegin(bool down) {
  if (detachedCopy) return;
  if (onMobile()) {
    detectDragBeginMobile(down);
    return;
  }
  // isMouseHover() compares rectangles; this also rejects a block covered by another window. The
  // flag keeps it true while an item is active, such as one this click activated.
  const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const bool pressable = !dragBlock && !parent.expired();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    if (hovered && isMouseHover() && pressable) {
      pressedBlock = selfRef.lock();
      pressTime = ImGui::GetTime();
    } else if (pressedBlock.get() == this) {
      pressedBlock.reset();
    }
  }
  if (!down) {
    clearPress();
    return;
  }
  if (pressedBlock.get() != this || !pressable) return;
  // Hovering no longer matters after the press; time decides. The press frame selects, and past
  // 0.2 s the drag starts, once, since dragBlock then makes pressable false.
  if (ImGui::GetTime() - pressTime > kMouseHoldSeconds && !TouchScrollHelper::isGlobalTouchBlocked()) {
    onDragBegin();
  } else if (!selectedOnPress) {
    // A click selects at once; holding on makes it a drag.
    clickSelect();
    selectedOnPress = true;
  }
}

void Block::detectDragBeginMobile(bool down) {
  const bool blocked = TouchScrollHelper::isGlobalTouchBlocked();
  if (blocked && !dragBlock) {
    clearPress();
    return;
  }
  const ImVec2 touch = ImGui::GetIO().MousePos;
  const double now = ImGui::GetTime();
  const bool pressable = !dragBlock && !parent.expired();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && isMouseHover() && pressable &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // pressedBlock stays empty until the hold succeeds; until then a nonzero pressTime marks the
    // touch.
    pressTime = now;
    pressPos = touch;
  }
  if (down) {
    if (pressTime == 0 || pressedBlock) return;
    const double held = now - pressTime;
    // An early vertical move is a scroll: 6 px down after 0.2 s forgets the touch. 6 px sideways
    // does not, and can still become a drag after 0.5 s, being within the 10 px radius.
    if (std::fabs(touch.y - pressPos.y) > kTouchScrollDrift && held < kTouchHoldSeconds) {
      pressTime = 0;
      pressPos = ImVec2(0, 0);
      return;
    }
    const float moved = std::hypot(touch.x - pressPos.x, touch.y - pressPos.y);
    if (held > kTouchHoldSeconds && isMouseHover() && moved < kTouchHoldRadius && !blocked && pressable) {
      pressedBlock = selfRef.lock();
      onDragBegin();
    }
    return;
  }
  // A tap: released soon, still on the block.
  if (pressTime != 0 && now - pressTime <= kTouchHoldSeconds && isMouseHover() && !blocked) clickSelect();
  clearPress();
}

void Block::onDragBegin() {
  // The block itself stays in the tree during the drag, so a cancel has nothing to put back.
  dragSource = selfRef.lock();
  dragBlock = copyBlock();
  TouchScrollHelper::setDragInProgress(true);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const ImVec2 padding = getPadding();
  // The floating window is one padding larger than the block's own, so half a padding each way
  // centres it over the block. With a padding of 15, a block at x 100 grabbed at 112 gives -19.5,
  // and the copy is placed at 92.5.
  dragBlock->dragGrabOffset =
      ImVec2(screenPos.x - mouse.x - padding.x * 0.5f, screenPos.y - mouse.y - padding.y * 0.5f);
}

Block::Ptr Block::copyBlock() {
  // Built floating (and so detached) from the start: the copies never take
  // the id map's entries from the blocks of the tree.
  struct Pending {
    const Block* source;
    Ptr copy;
  };
  auto top = std::make_shared<Block>(name, color, xmlNode, parent.lock(), true);
  top->init();
  top->displayCaption = displayCaption;
  // Its texts wrap as the original's do.
  top->widthLimit = widthLimit;
  // A work list replaces recursion, so deep trees do not use up the call stack. The last child is
  // expanded first, yet siblings keep their order, as they are appended before their own children
  // are visited.
  std::vector<Pending> work{{this, top}};
  while (!work.empty()) {
    const Pending next = work.back();
    work.pop_back();
    for (const Ptr& child : next.source->childs) {
      auto copy = std::make_shared<Block>(child->name, child->color, child->xmlNode, next.copy, child->floating);
      copy->init();
      copy->isCollapse = child->isCollapse;
      next.copy->childs.push_back(copy);
      work.push_back({child.get(), copy});
    }
  }
  return top;
}

// mouseHoverBlock is left to the caller: after a right click detectDragDrop() still needs it to
// choose the menu's block.
void Block::cancelDrag() {
  dragBlock.reset();
  dragTarget.reset();
  dragSource.reset();
  pressedBlock.reset();
  BlockTemplate::draggedTemplate = nullptr;
  TouchScrollHelper::setDragInProgress(false);
  hasEnteredFromBelow = false;
  lastDragMouseY = -1.0f;
}

void Block::detectDragDrop(bool down) {
  if (!isMainBlock) return;
  const bool dragging = isDragging();
  // A tap is read once: one outside the Workflow is left to the scene menu.
  TouchTracker& touches = *TouchTracker::getInstance();
  ImVec2 tap;
  const bool twoFingerTap = touches.peekTwoFingerTap(tap);
  if (twoFingerTap || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    if (dragging) cancelDrag();
    const ImVec2 point = twoFingerTap ? tap : ImGui::GetIO().MousePos;
    if (!isMouseOverWorkflowArea(point) || !contextMenu) return;
    if (twoFingerTap) touches.wasTwoFingerTap(tap);
    // A tap names the block under its fingers, whatever the mouse hovers.
    Ptr target = !twoFingerTap && mouseHoverBlock ? mouseHoverBlock : findBlockAtPosition(point);
    // The main block stands for empty space, so the menu opens without a block.
    if (target && target->isMainBlock) target.reset();
    contextMenu->openForBlock(target, point);
    mouseHoverBlock.reset();
    return;
  }
  if (dragging && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
    cancelDrag();
    mouseHoverBlock.reset();
    return;
  }
  if (!dragging) return;
  autoScrollWhileDragging();
  // The release frame drops instead of drawing the copy. A dragged template without a dragBlock
  // still scrolls and drops, but nothing is drawn for it here.
  if (!down) {
    onDragDrop();
  } else if (dragBlock) {
    drawDragBlock();
  }
}

void Block::drawDragBlock() {
  if (!dragBlock) return;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // An exception can leave draw() between Begin and End; the depth noted here tells the recovery
  // which windows to close.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  try {
    dragBlock->draw(ImVec2(mouse.x + dragBlock->dragGrabOffset.x, mouse.y + dragBlock->dragGrabOffset.y));
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    BaseUI::recoverImGuiWindowsTo(depth);
  }
}

void Block::autoScrollWhileDragging() {
  const ImVec2 windowPos = ImGui::GetWindowPos();
  const ImVec2 windowSize = ImGui::GetWindowSize();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (mouse.x < windowPos.x || mouse.x > windowPos.x + windowSize.x) {
    lastDragMouseY = -1.0f;
    hasEnteredFromBelow = false;
    return;
  }
  const float top = windowPos.y + kScrollMargin;
  const float bottom = windowPos.y + windowSize.y - kScrollMargin;
  // A negative value means no earlier position, so a drag begun in the top margin has crossed
  // nothing and does not scroll. Moving from y 200 to 25 with top at 50 counts as entering from
  // below.
  if (lastDragMouseY >= 0) {
    if (lastDragMouseY > top && mouse.y <= top) hasEnteredFromBelow = true;
    if (mouse.y > top) hasEnteredFromBelow = false;
  }
  lastDragMouseY = mouse.y;
  const float scroll = ImGui::GetScrollY();
  if (mouse.y < top && hasEnteredFromBelow) {
    // The step grows with depth, from 3 px a frame at the margin's inner edge to 15 at the
    // window's edge and more beyond it.
    ImGui::SetScrollY(std::max(0.0f, scroll - ((top - mouse.y) / kScrollMargin * 12.0f + 3.0f)));
  } else if (mouse.y > bottom) {
    ImGui::SetScrollY(std::min(ImGui::GetScrollMaxY(), scroll + (mouse.y - bottom) / kScrollMargin * 12.0f + 3.0f));
  }
}

// Returns a position from 0 to childs.size(), with childs in top-to-bottom order. For children 120
// high with tops at 100 and 235, y 150 gives 0, 170 and the gap at 225 give 1, and 300 gives 2.
int Block::getChildIndexByYPos(float y) const {
  const float scroll = ImGui::GetScrollY();
  const float rel = y - screenPos.y + scroll;
  int index = 0;
  for (std::size_t i = 0; i < childs.size(); ++i) {
    const Block& child = *childs[i];
    const float childTop = child.screenPos.y - screenPos.y + scroll;
    if (rel > childTop + child.size.y * 0.5f) {
      index = static_cast<int>(i) + 1;
    } else if (rel > childTop) {
      index = static_cast<int>(i);
    } else {
      break;
    }
  }
  return index;
}

void Block::drawDragDropInsertionLine() {
  if (!isDragging() || dragTarget.get() != this || dragBlock.get() == this || !isMouseOverWorkflowArea()) return;
  const int index = getChildIndexByYPos(ImGui::GetIO().MousePos.y);
  const ImVec2 padding = getPadding();
  float lineY = 0;
  if (index < static_cast<int>(childs.size())) {
    // Children lie one padding apart, so half of it puts the line in the middle of the gap.
    lineY = childs[static_cast<std::size_t>(index)]->screenPos.y - padding.y * 0.5f;
  } else if (childs.empty()) {
    lineY = screenPos.y + size.y * 0.5f;
  } else {
    lineY = childs.back()->screenPos.y + childs.back()->size.y + padding.y * 0.5f;
  }
  // The main block's draw() swings the alpha between about 64 and 192, so an allowed line pulses
  // in white and a forbidden one stays solid.
  const ImU32 lineColor =
      canDrop() ? (static_cast<ImU32>(std::clamp(insertionLineAlpha, 0, 255)) << 24) | 0xFFFFFFu : kForbiddenLine;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(screenPos.x + kLineInset, lineY),
                                      ImVec2(screenPos.x + size.x - kLineInset, lineY), lineColor, kLineThickness);
}

// Judges the shared drag state, whichever block it is called on.
bool Block::canDrop() const {
  if (!dragTarget) return false;
  if (dragSource && dragSource == dragTarget) return false;
  // A block moved into its own subtree would cut that subtree off from the document.
  if (dragSource && dragTarget->isChildOf(dragSource)) return false;
  std::string child;
  if (BlockTemplate::draggedTemplate) {
    child = BlockTemplate::draggedTemplate->getCommandName();
  } else if (dragSource) {
    child = dragSource->name;
  } else {
    return false;
  }
  return ScriptParser::getInstance()->mayHold(dragTarget->name, child);
}

// Unlike cancelDrag(), this also forgets the hovered block and leaves draggedTemplate as it is.
void Block::resetDragState() {
  dragBlock.reset();
  dragTarget.reset();
  dragSource.reset();
  mouseHoverBlock.reset();
  pressedBlock.reset();
  hasEnteredFromBelow = false;
  lastDragMouseY = -1.0f;
  TouchScrollHelper::setDragInProgress(false);
}

}  // namespace Zorvane3D
