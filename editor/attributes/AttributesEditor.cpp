/*
 * Runs the panel's life from frame to frame: which element it shows, where its window sits, when
 * it reports itself shown or gone, and how deferred values and keyboard taps are carried through.
 * setBlock picks the element. After that, draw or renderMobileContent resolves it again through
 * shownElement before reading any attribute, since a stored handle can go stale between frames.
 * The grouped list and its renderers work on xmlNode and on context, whose currentNode points at
 * that same member, so both must change together. The search text is read only after the search
 * box has been drawn, so an edit filters the list in the same frame.
 */
#include "editor/attributes/AttributesEditor.h"

#include "engine/engineui/ModalQueue.h"

#include "editor/attributes/AttributeRendererBase.h"
#include "editor/attributes/AttributesMobileHost.h"
#include "editor/attributes/PendingKeyboardOpen.h"
#include "editor/attributes/PickerBase.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/ScriptFaults.h"
#include "engine/app/ZrvAttributeEditorCloseEvent.h"
#include "engine/app/ZrvAttributeEditorOpenEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/VirtualKeyboard.h"

#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr float kWidthShare = 0.35f;
constexpr float kMinWidth = 350.0f;
constexpr float kMaxWidth = 450.0f;
// A finger that moved further than this since the tap scrolls, it does not
// tap.
constexpr float kTapSlop = 3.0f;
// Frames in which the keyboard does not take the opening tap for a tap
// outside itself.
constexpr int kKeyboardOpenGuardFrames = 3;
// Room kept above a field the keyboard opened for.
constexpr float kTappedFieldMargin = 50.0f;

}  // namespace

// The context receives raw pointers to members and a callback capturing this, so it must not be
// used after the panel is destroyed.
AttributesEditor::AttributesEditor(std::string name) : BaseUI(std::move(name)) {
  context.engine = Zorvane3DEngine::getEngine();
  if (context.engine) context.assetLoader = context.engine->getAssetLoader();
  context.pickerOpenStates = &pickerOpenStates;
  context.pendingUpdates = &pendingUpdates;
  context.renderForNodeCallback = [this](pugi::xml_node& node) { renderAttributesForNode(node); };

  // Without a render window or an ImGui context the width stays 0, and panelWidthFor then gives
  // the minimum. The height of 0 is never used for placing, as draw works it out from the bars
  // each frame.
  float windowWidth = 0.0f;
  if (const Ogre::RenderWindow* window = getWindow()) {
    windowWidth = static_cast<float>(window->getWidth());
  } else if (ImGui::GetCurrentContext()) {
    windowWidth = ImGui::GetIO().DisplaySize.x;
  }
  size = ImVec2(panelWidthFor(windowWidth, uiScale()), 0.0f);

  initializeRenderers();
}

// Defined here because the registries own types the header only forward declares, and unique_ptr
// needs the complete types to delete them.
AttributesEditor::~AttributesEditor() = default;

// At ratio 1 a 1200 pixel window gives 420, a 900 pixel one 315 raised to 350, and a 1920 pixel
// one 672 cut to 450. At ratio 2 the limits become 700 and 900. Ratios below 1 count as 1, so the
// limits never shrink.
float AttributesEditor::panelWidthFor(float windowWidth, float ratio) {
  const float scale = ratio > 1.0f ? ratio : 1.0f;
  return std::min(std::max(windowWidth * kWidthShare, kMinWidth * scale), kMaxWidth * scale);
}

void AttributesEditor::setBlock(std::shared_ptr<Block> block, bool switchTab) {
  // A closed panel goes on even for the same block, which reopens it with an empty search. An
  // empty block always goes on, to reset the state below.
  if (block && block == currentBlock && isOpen) return;
  currentBlock = std::move(block);
  std::memset(searchBuffer, 0, kSearchBytes);
  if (!currentBlock) {
    xmlNode = pugi::xml_node();
    shownElement = ZrvElementRef();
    context.currentNode = nullptr;
    isOpen = false;
    return;
  }
  // A block of a tree older than the document may hold a freed handle.
  xmlNode = Block::isTreeCurrent() ? currentBlock->getXmlNode() : pugi::xml_node();
  shownElement = ZrvElementRef(ZrvSourceFiles::getInstance(), xmlNode);
  // Points at the member, not at a copy, so later assignments to xmlNode reach the renderers
  // without setting this again.
  context.currentNode = &xmlNode;
  isOpen = true;
  if (mobilePanel && switchTab && isMobileMode()) mobilePanel->switchToPropertiesTab();
}

// currentBlock is kept when the element is gone, so the close event that follows still carries its
// id. After setBlock with an empty block that event carries -1.
bool AttributesEditor::refreshShownElement() {
  xmlNode = shownElement.resolve();
  if (xmlNode) return true;
  // Gone with an undo, a redo or a replaced document.
  isOpen = false;
  context.currentNode = nullptr;
  return false;
}

int AttributesEditor::getXmlId() const { return currentBlock ? currentBlock->getXmlId() : -1; }

void AttributesEditor::setIsWindowVisible(bool visible) {
  // Only a change passes, so draw can call this every frame. Going from one block to another
  // without an undrawn frame between them fires nothing.
  if (visible == isWindowVisible) return;
  // Stored before the event fires, so a listener that asks isVisible gets the new state.
  isWindowVisible = visible;
  Zorvane3DEngine* engine = context.engine;
  if (!engine) return;
  const int id = getXmlId();
  if (visible) {
    engine->fireEvents(ZrvEventEnum::AttributeEditorOpened,
                       std::make_shared<ZrvAttributeEditorOpenEvent>(ZrvEventEnum::AttributeEditorOpened, id));
  } else {
    engine->fireEvents(ZrvEventEnum::AttributeEditorClosed,
                       std::make_shared<ZrvAttributeEditorCloseEvent>(ZrvEventEnum::AttributeEditorClosed, id));
  }
}

float AttributesEditor::chromeHeight(const char* element) {
  const BaseUI* bar = getElementByName(element);
  return bar ? bar->getSize().y : 0.0f;
}

void AttributesEditor::commitPendingUpdates() {
  if (context.engine) pendingUpdates.flush(*context.engine);
}

void AttributesEditor::draw(const Ogre::RenderTargetViewportEvent&) {
  const bool gameRuns = context.engine && context.engine->isRunning();
  // Also while nothing is shown: the last value typed before the block was
  // deselected must still reach the running object.
  if (!gameRuns) commitPendingUpdates();
  bool drawn = false;
  // The window is named after the block, so another block makes a new
  // window; ImGui cannot place a new window behind a modal opened in the
  // same frame, so the panel appears once no modal is up.
  const bool waitsForModal =
      currentBlock && currentBlock->getName() != shownWindowName && ModalQueue::modalUp();
  // refreshShownElement comes last because it can close the panel: while the panel is hidden, a
  // game runs or a modal holds it back, the element is not looked up and isOpen stays as it was.
  if (isOpen && !hidden && currentBlock && !gameRuns && !waitsForModal && refreshShownElement()) {
    const float top = chromeHeight("topBar") + chromeHeight("tabs");
    const float bottom = chromeHeight("bottomBar");
    const ImVec2 view = ImGui::GetMainViewport()->Size;
    // With a 1920 by 1080 view, a width of 450, 50 pixels of bars above and 25 below, the window
    // starts at (1470, 50) and is 450 by 1005.
    ImGui::SetNextWindowPos(ImVec2(view.x - size.x, top), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(size.x, view.y - top - bottom), ImGuiCond_Always);
    const ImGuiWindowFlags flags =
        isMobileMode() ? ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar : ImGuiWindowFlags_NoMove;
    // The window's close button clears isOpen during this call. The content is still drawn this
    // frame, and the close event follows in the next. A collapsed window makes Begin return false
    // and so counts as not drawn.
    if (ImGui::Begin(currentBlock->getName().c_str(), &isOpen, flags)) {
      // The user may widen the panel by its left edge.
      const float width = size.x;
      calculateSize();
      // The width left here also sets the window's left edge in the next frame, so a zero or
      // negative one falls back to the last good value.
      if (size.x <= 0.0f) size.x = width;
      renderSearchBox();
      renderFault();
      if (ImGui::BeginChild("AttributesScroll", ImVec2(0.0f, 0.0f))) {
        renderAllAttributesGrouped(AttributeRendererBase::toLowerCase(searchBuffer));
      }
      ImGui::EndChild();
      drawn = true;
    }
    // ImGui needs End after every Begin, even one that returned false; the same holds for EndChild
    // above.
    ImGui::End();
  }
  // An empty name after an undrawn frame makes the next appearance count as a new window, which
  // again waits for a modal to go.
  shownWindowName = drawn ? currentBlock->getName() : std::string();
  setIsWindowVisible(drawn);
}

void AttributesEditor::renderSearchBox() {
  const float frame = ImGui::GetFrameHeight();
  // Leaves room for the clear button, which is as wide as a frame is high, and the gap before it:
  // 400 pixels with a 20 pixel frame and 8 pixel spacing leave 372.
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - frame - ImGui::GetStyle().ItemSpacing.x);
  // On a touch platform a tap opens the on-screen keyboard, named
  // "attributeSearch", which writes the search text.
  inputText("##attributeSearch", searchBuffer, kSearchBytes, nullptr, "Search...");
  ImGui::SameLine(0.0f, -1.0f);
  if (RecordedWidgets::button("X", ImVec2(frame, 0.0f))) std::memset(searchBuffer, 0, kSearchBytes);
  ImGui::Separator();
}

void AttributesEditor::renderFault() {
  const ScriptFaults::Fault* fault = context.scriptFaults ? context.scriptFaults->find(xmlNode) : nullptr;
  if (!fault) return;
  const std::string text = fault->saidWithAttribute();
  // An item of its own, so agents and tests read the message as shown.
  const float wrap = ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Measured with the same wrap width that AddText gets below, so the reserved box fits the drawn
  // lines.
  const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false, wrap);
  const ImRect box(at, ImVec2(at.x + extent.x, at.y + extent.y));
  ImGui::ItemSize(extent);
  // ItemAdd returns false for a clipped item. The space was already taken by ItemSize, so the
  // layout below does not jump when the message scrolls out of view.
  if (ImGui::ItemAdd(box, ImGui::GetID("##scriptFault"))) {
    RecordedWidgets::recordLastItemText(text, 0);
    ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, ScriptFaults::kColour,
                                        text.c_str(), text.c_str() + text.size(), wrap);
  }
  ImGui::Separator();
}

void AttributesEditor::setSearchText(const std::string& text) {
  MobileInput::storeText(searchBuffer, kSearchBytes, text);
}

void AttributesEditor::renderMobileContent() {
  if (!currentBlock || !refreshShownElement()) return;
  commitPendingUpdates();
  renderSearchBox();
  renderFault();
  scrollManager.beginScroll("AttributesContent", ImVec2(0.0f, 0.0f), 0, false, nullptr, nullptr);
  PendingKeyboardOpen& tap = AttributeRendererBase::getPendingKeyboardOpen();
  if (tap.pending && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float distance = std::hypot(mouse.x - tap.touchStart.x, mouse.y - tap.touchStart.y);
    // The largest distance is kept, so a finger that strays and comes back still counts as
    // scrolling. A move of (2, 2) is about 2.8 pixels and remains a tap; (3, 3) is about 4.2 and
    // does not.
    tap.maxTouchDistance = std::max(tap.maxTouchDistance, distance);
    if (distance > kTapSlop) tap.touchMoved = true;
  }
  renderAllAttributesGrouped(AttributeRendererBase::toLowerCase(searchBuffer));
  // Runs before endScroll because SetScrollFromPosY acts on the current window.
  handlePendingKeyboardOpen();
  scrollManager.endScroll();
}

void AttributesEditor::handlePendingKeyboardOpen() {
  PendingKeyboardOpen& tap = AttributeRendererBase::getPendingKeyboardOpen();
  if (!tap.pending || !ImGui::IsMouseReleased(ImGuiMouseButton_Left)) return;
  // Cleared on every release, also when no keyboard opens, so a scroll cannot turn into a tap at a
  // later release.
  tap.pending = false;
  const std::shared_ptr<VirtualKeyboard> keyboard =
      context.engine ? context.engine->getVirtualKeyboard() : std::shared_ptr<VirtualKeyboard>();
  if (tap.touchMoved || tap.maxTouchDistance > kTapSlop || !keyboard) return;
  keyboard->openGuardFrames = kKeyboardOpenGuardFrames;
  keyboard->setActiveInput(
      xmlNode, tap.attributeName, tap.currentValue,
      [onSubmit = tap.onSubmit](const std::string& text) {
        if (onSubmit) onSubmit(text);
      },
      tap.numericOnly);
  keyboard->setVisible(true);
  // The target is relative to the window: an item at 600 in a window starting at 100, at scale 1,
  // gives 450. Ratio 0 brings that point to the top edge, leaving the field 50 pixels below it
  // where the scroll range allows.
  ImGui::SetScrollFromPosY(tap.itemTop - ImGui::GetWindowPos().y - kTappedFieldMargin * uiScale(), 0.0f);
}

// Visibility and grouping read xmlNode, so the element is swapped in and put back afterwards.
// Saving the old pointer too lets such calls nest. shownElement is untouched, so the next refresh
// still finds the panel's own element.
void AttributesEditor::renderAttributesForNode(pugi::xml_node& node) {
  const pugi::xml_node shown = xmlNode;
  pugi::xml_node* const shownPointer = context.currentNode;
  xmlNode = node;
  context.currentNode = &xmlNode;
  ImGui::PushID("renderForNode");
  commitPendingUpdates();
  // An empty search, so the text typed for the panel's element does not filter this one.
  renderAllAttributesGrouped("");
  ImGui::PopID();
  xmlNode = shown;
  context.currentNode = shownPointer;
}

// This setter and those below store into the shared context, so a callback can be set or replaced
// after the renderers were made; an empty function clears it.
void AttributesEditor::setCreateBlockCallback(
    std::function<std::string(const std::string&, const std::map<std::string, std::string>&)> callback) {
  context.createBlockCallback = std::move(callback);
}

void AttributesEditor::setSelectBlockCallback(std::function<void(int)> callback) {
  context.selectBlockCallback = std::move(callback);
}

void AttributesEditor::setGotoBlockCallback(std::function<void(int)> callback) {
  context.gotoBlockCallback = std::move(callback);
}

void AttributesEditor::setEditCodeCallback(
    std::function<void(const std::string&, const std::string&, std::function<void(const std::string&)>)> callback) {
  context.editCodeCallback = std::move(callback);
}

void AttributesEditor::setSelectResourceNameCallback(
    std::function<void(const std::string&, std::function<void(const std::string&)>)> callback) {
  context.selectResourceNameCallback = std::move(callback);
}

void AttributesEditor::setUpdatePluginFromServerCallback(
    std::function<void(pugi::xml_node&, const std::string&)> callback) {
  context.updatePluginFromServerCallback = std::move(callback);
}

void AttributesEditor::setSaveShaderDialogCallback(std::function<void(pugi::xml_node&)> callback) {
  context.saveShaderDialogCallback = std::move(callback);
}

void AttributesEditor::setElementEditedCallback(std::function<void(pugi::xml_node&)> callback) {
  context.elementEditedCallback = std::move(callback);
}

// The panel only reads the faults and shares their ownership. A null pointer is allowed and makes
// renderFault draw nothing.
void AttributesEditor::setScriptFaults(std::shared_ptr<const ScriptFaults> faults) {
  context.scriptFaults = std::move(faults);
}

}  // namespace Zorvane3D
