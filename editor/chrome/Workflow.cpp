#include "editor/chrome/Workflow.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlockTemplate.h"
#include "editor/dialogs/MobilePanel.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"

#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr int kScrollRequestFrames = 30;

float pixelRatio() {
  const Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  return overlays ? overlays->getPixelRatio() : 1.0f;
}

}  // namespace

Workflow::Workflow(std::string name) : BaseUI(std::move(name)) {
  if (const Ogre::RenderWindow* window = getWindow()) {
    size.x = defaultWidth(static_cast<float>(window->getWidth()), uiScale());
  }
  pugi::xml_node none;
  rootBlock = std::make_shared<Block>("mainBlock", ImVec4(0, 0, 0, 0), none, nullptr, false);
  rootBlock->init();
  dragDropListenerId =
      Block::dragDropDelegate.add([this](const std::shared_ptr<Block>&, const std::shared_ptr<Block>&) { onDragDrop(); });
}

Workflow::~Workflow() {
  // The drop listeners are the block tree's statics: a drop after this panel
  // is gone must not reach it.
  Block::dragDropDelegate.remove(dragDropListenerId);
  // The tree's id entries go with it, and a later panel's root becomes the
  // tree's main block.
  rootBlock->clear();
  if (Block::mainBlock == rootBlock) Block::mainBlock.reset();
}

void Workflow::init() {
  BaseUI::init();
  tabs = getElementByName("tabs");
  topBar = getElementByName("topBar");
}

float Workflow::defaultWidth(float windowWidth, float scale) { return std::min(0.3f * windowWidth, 450.0f * scale); }

void Workflow::draw(const Ogre::RenderTargetViewportEvent&) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (isMobileMode() || (engine && engine->isRunning())) return;
  dpiScale = pixelRatio();
  const Ogre::RenderWindow* window = getWindow();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float width = window ? static_cast<float>(window->getWidth()) : display.x;
  const float height = window ? static_cast<float>(window->getHeight()) : display.y;
  const float y = (topBar ? topBar->getSize().y : 0.0f) + (tabs ? tabs->getSize().y : 0.0f) - 2.0f;
  if (hidden) {
    // The bottom bar and the 3D view take the space it leaves.
    if (size.x > 0.0f) hiddenWidth = size.x;
    size = ImVec2(0.0f, 0.0f);
    if (engine) {
      // Only the bars above cover the view's left part.
      Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
      insets.left = 0.0f;
      insets.top = y;
      engine->setViewInsets(insets);
    }
    return;
  }
  if (hiddenWidth > 0.0f) {
    size.x = hiddenWidth;
    hiddenWidth = 0.0f;
  }
  const float x = blocksPalette ? blocksPalette->getSize().x : 0.0f;
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  if (y > 0.0f && y < height && height - y > 100.0f) {
    // Only the first sizing resets the width: later the user's drag holds.
    if (!sized) {
      sized = true;
      size.x = defaultWidth(width, uiScale());
    }
    ImGui::SetNextWindowSize(ImVec2(size.x, height - y), ImGuiCond_Always);
  }
  // Not movable, but its edge can be dragged to widen it.
  // Collapsed from its title bar it shows no content.
  const bool open = ImGui::Begin("Workflow", nullptr, ImGuiWindowFlags_NoMove);
  calculateSize();
  if (engine) {
    // In edit mode the game's 2D objects sit right of the palette and this
    // panel, below the tabs.
    Zorvane3DEngine::ViewInsets insets = engine->getViewInsets();
    insets.left = size.x + x;
    insets.top = y;
    engine->setViewInsets(insets);
  }
  if (open && ImGui::BeginTabBar("WorkflowPanelTabs")) {
    // A palette template dragged over the panel lands in the tree.
    const ImGuiTabItemFlags workflowFlags =
        switchTabRequested || BlockTemplate::draggedTemplate ? ImGuiTabItemFlags_SetSelected : 0;
    switchTabRequested = false;
    if (RecordedWidgets::tabItem("Workflow", nullptr, workflowFlags)) {
      drawSearchBar();
      Block::searchFilter = searchBuffer;
      ImGui::BeginChild("WorkflowBlocks", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
      drawTree();
      ImGui::EndChild();
      ImGui::EndTabItem();
    }
    if (RecordedWidgets::tabItem("Asset Library")) {
      if (drawAssetLibraryContent) drawAssetLibraryContent();
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

void Workflow::drawMobileContent() {
  if (!rootBlock) return;
  dpiScale = pixelRatio();
  drawSearchBar();
  Block::searchFilter = searchBuffer;
  scrollManager.beginScroll("WorkflowContent", ImVec2(0, 0), ImGuiWindowFlags_HorizontalScrollbar, false, nullptr,
                            nullptr);
  // While another region scrolls by finger the tree is dimmed as ImGui dims
  // what takes no input.
  const bool dimmed = TouchScrollHelper::isGlobalTouchBlocked() && !scrollManager.shouldBlockTouchInteractions();
  if (dimmed) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().DisabledAlpha);
  drawTree();
  if (dimmed) ImGui::PopStyleVar();
  scrollManager.endScroll();
}

void Workflow::drawTree() {
  keepScroll();
  regionTop = ImGui::GetWindowPos().y;
  rootBlock->draw(ImVec2(0, 0));
  applyViewAnchor();
  applyScrollToBlock();
}

void Workflow::drawSearchBar() {
  const bool hadText = searchBuffer[0] != '\0';
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - (hadText ? 30.0f : 0.0f));
  inputText("##WorkflowSearch", searchBuffer, sizeof searchBuffer, nullptr, "Search blocks...");
  if (hadText) {
    ImGui::SameLine();
    if (RecordedWidgets::button("X##ClearWorkflowSearch", ImVec2(24.0f, 0.0f))) searchBuffer[0] = '\0';
  }
  if (Block::hasAiChanges) {
    RecordedWidgets::checkbox("Show only AI changes", &Block::showOnlyChanges);
  } else {
    Block::showOnlyChanges = false;
  }
  ImGui::Separator();
}

void Workflow::setSearchText(const std::string& text) {
  const std::size_t length = std::min(text.size(), sizeof searchBuffer - 1);
  std::memcpy(searchBuffer, text.data(), length);
  searchBuffer[length] = '\0';
}

void Workflow::keepScroll() {
  if (restoreFrames >= 1) {
    ImGui::SetScrollY(restoreScrollY);
    --restoreFrames;
  } else {
    savedScrollY = ImGui::GetScrollY();
  }
}

void Workflow::onDragDrop() {
  restoreScrollY = savedScrollY;
  restoreFrames = 2;
}

void Workflow::keepViewThroughRebuild() {
  viewAnchor = ViewAnchor{};
  // The blocks of the tree as it stands that show: the selected one, else
  // the topmost one.
  if (!Block::isTreeCurrent()) return;
  const std::shared_ptr<Block>& selected = Block::selectedBlock;
  const bool selectedShows = selected && selected->wasDrawnLately() && getBlockById(selected->getXmlId()) == selected;
  std::shared_ptr<Block> anchor = selectedShows ? selected : nullptr;
  for (const auto& [id, block] : Block::blocksById) {
    if (selectedShows) break;
    if (!block || block == rootBlock || !block->wasDrawnLately()) continue;
    if (block->getScreenPos().y + block->getSize().y < regionTop) continue;
    if (!anchor || block->getScreenPos().y < anchor->getScreenPos().y) anchor = block;
  }
  if (!anchor) return;
  viewAnchor.guid = anchor->getXmlNode().attribute("guidId").value();
  viewAnchor.offset = anchor->getScreenPos().y - regionTop;
  viewAnchor.framesLeft = kScrollRequestFrames;
}

void Workflow::applyViewAnchor() {
  if (viewAnchor.guid.empty()) return;
  if (--viewAnchor.framesLeft <= 0) {
    viewAnchor = ViewAnchor{};
    return;
  }
  const pugi::xml_node element = ZrvSourceFiles::getInstance()->getXmlNodeByGuid(viewAnchor.guid);
  const std::shared_ptr<Block> block = element ? getBlockById(element.attribute("id").as_int(-1)) : nullptr;
  if (!block || !block->wasPlacedThisFrame()) return;
  const float scroll = ImGui::GetScrollY();
  const float target = std::max(0.0f, block->getScreenPos().y - regionTop + scroll - viewAnchor.offset);
  if (std::fabs(target - scroll) < 0.5f) {
    // Where it was for two frames running: what is drawn has its sizes.
    if (++viewAnchor.steadyFrames >= 2) viewAnchor = ViewAnchor{};
    return;
  }
  viewAnchor.steadyFrames = 0;
  ImGui::SetScrollY(target);
}

void Workflow::loadXml(pugi::xml_node& node) {
  // A tree that still shows the document it was built from keeps what it
  // shows; for a document replaced already, the one who replaced it asked
  // before (keepViewThroughRebuild), and that request stands.
  if (Block::isTreeCurrent()) keepViewThroughRebuild();
  rootBlock->loadXml(node);
}

void Workflow::addBlock(pugi::xml_node& node, pugi::xml_node& parentNode, pugi::xml_node afterNode) {
  std::shared_ptr<Block> parent = getBlockById(parentNode.attribute("id").as_int(-1));
  if (!parent) parent = rootBlock;
  int depth = 0;
  for (std::shared_ptr<Block> up = parent; up->getParent(); up = up->getParent()) ++depth;
  const int maxDepth = ScriptParser::getInstance()->getCodeSchema()->getMaxNestingDepth();
  // The subtree is walked without recursion, parents before children, each
  // child appended after its earlier siblings.
  struct Pending {
    pugi::xml_node node;
    std::shared_ptr<Block> parent;
    int index;
    int depth;
  };
  std::vector<Pending> work{{node, parent, getInsertionIndex(parent, afterNode), depth + 1}};
  while (!work.empty()) {
    Pending next = std::move(work.back());
    work.pop_back();
    if (next.depth > maxDepth) continue;
    const std::string name = next.node.name();
    auto block = std::make_shared<Block>(name, Block::getBlockColor(name), next.node, next.parent, false);
    block->init();
    next.parent->addChildBlock(block, std::min(next.index, static_cast<int>(next.parent->getChilds().size())), true);
    if (block->aiChangeBorderType() != 0) Block::hasAiChanges = true;
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : next.node.children()) {
      if (child.type() == pugi::node_element) children.push_back(child);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      work.push_back({*it, block, static_cast<int>(it.base() - children.begin()) - 1, next.depth + 1});
    }
  }
}

int Workflow::getInsertionIndex(const std::shared_ptr<Block>& parent, pugi::xml_node afterNode) const {
  if (!parent) return 0;
  const auto& childs = parent->getChilds();
  const int count = static_cast<int>(childs.size());
  const int afterId = afterNode.attribute("id").as_int(-1);
  if (!afterNode || afterId == -1) return count;
  for (int i = 0; i < count; ++i) {
    if (childs[static_cast<std::size_t>(i)]->getXmlId() == afterId) return i + 1;
  }
  return count;
}

std::shared_ptr<Block> Workflow::getBlockById(int id) const { return Block::getBlockById(id); }

bool Workflow::isDraggingBlock() const { return Block::isDraggingBlock(); }

void Workflow::scrollToBlock(const std::shared_ptr<Block>& block) {
  if (!block) return;
  block->expandAncestors();
  scrollTarget = block;
  scrollDrawnFrames = 0;
  scrollFramesLeft = kScrollRequestFrames;
}

void Workflow::applyScrollToBlock() {
  if (!scrollTarget) return;
  if (--scrollFramesLeft <= 0) {
    scrollTarget.reset();
    return;
  }
  // A block outside the visible canvas is laid out but not drawn: its place
  // is known all the same. Such a group does not lay out its children, so
  // while the target is not placed its nearest placed ancestor, when only
  // laid out, is brought into view first. An ancestor that was drawn hides
  // the target (the search, the AI-change filter): the request waits.
  std::shared_ptr<Block> placed = scrollTarget;
  while (placed && !placed->wasPlacedThisFrame()) placed = placed->getParent();
  if (placed != scrollTarget) {
    scrollDrawnFrames = 0;
    if (placed && !placed->wasDrawnThisFrame() && restoreFrames == 0) bringIntoView(*placed);
    return;
  }
  // Two frames in a row, so the position is no longer the first layout's.
  if (++scrollDrawnFrames <= 1) return;
  bringIntoView(*scrollTarget);
  scrollTarget.reset();
}

void Workflow::bringIntoView(const Block& block) {
  const float regionTop = ImGui::GetWindowPos().y;
  const float regionHeight = ImGui::GetWindowHeight();
  const float scroll = ImGui::GetScrollY();
  const float contentY = block.getScreenPos().y - regionTop + scroll;
  const float margin = 40.0f * uiScale();
  if (contentY >= scroll + margin && contentY <= scroll + regionHeight - margin) return;
  // A quarter of the region below its top.
  restoreScrollY = std::max(0.0f, contentY - 0.25f * regionHeight);
  restoreFrames = 2;
}

void Workflow::setWorkflowReference() { Block::workflow = shared_from_this(); }

void Workflow::setDrawAssetLibraryContent(std::function<void()> draw) { drawAssetLibraryContent = std::move(draw); }

void Workflow::setBlocksPalette(BaseUI* palette) { blocksPalette = palette; }

void Workflow::switchToWorkflowTab() {
  switchTabRequested = true;
  if (mobilePanel) mobilePanel->switchToWorkflowTab();
}

float Workflow::getCurrentDpiScale() const { return 0.8f * dpiScale; }

// Only the mobile panel has a Workflow tab that can be hidden.
bool Workflow::isWorkflowTabActive() const { return mobilePanel && mobilePanel->isWorkflowTabActive(); }

}  // namespace Zorvane3D
