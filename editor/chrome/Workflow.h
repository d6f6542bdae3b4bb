#pragma once

#include "editor/blocks/BlockWorkflowHost.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"

#include <functional>
#include <memory>
#include <string>

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

class Block;
class MobilePanel;

// The panel left of the Scene view ("workflow"): the game document as its
// tree of blocks under an invisible root block, with a search row, the
// AI-change filter, and an "Asset Library" tab. It keeps the tree's scroll
// position across rebuilds (a drop, an undo, a stop), scrolls a requested
// block into view once it is laid out, and adds the blocks of an inserted
// node without rebuilding the tree. Its width is its stored size, which the bottom bar
// and the engine's edit-mode inset follow. Made with std::make_shared (the
// block tree holds it through `Block::workflow`). Main thread only.
class Workflow : public BaseUI, public BlockWorkflowHost, public std::enable_shared_from_this<Workflow> {
 public:
  explicit Workflow(std::string name);
  ~Workflow() override;
  Workflow(const Workflow&) = delete;
  Workflow& operator=(const Workflow&) = delete;

  void init() override;
  // The desktop window; nothing while the game runs or on a touch platform.
  // Hidden, it is 0 wide and leaves the 3D view's left part uncovered; its
  // width comes back with it.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Whether the View menu hides the panel; the UI root says so each frame.
  void setHidden(bool value) { hidden = value; }
  // The search row and the tree inside the mobile panel's window, in a
  // touch-scrolling region; nothing without a root block.
  void drawMobileContent();
  void drawSearchBar();

  // Rebuilds the whole tree from `node`, the document's root element. The
  // new blocks take the sizes of the old ones of the same elements, and a
  // tree still current keeps its view (keepViewThroughRebuild), so the
  // region keeps its scroll and the blocks their places.
  void loadXml(pugi::xml_node& node);
  // Adds the blocks of `node` (already in the document) and its subtree
  // under the block of `parentNode` (the root block when it has none),
  // after the child of `afterNode` (at the end when empty or not found).
  void addBlock(pugi::xml_node& node, pugi::xml_node& parentNode, pugi::xml_node afterNode);
  int getInsertionIndex(const std::shared_ptr<Block>& parent, pugi::xml_node afterNode) const;
  std::shared_ptr<Block> getBlockById(int id) const;
  bool isDraggingBlock() const;
  const std::shared_ptr<Block>& getRootBlock() const { return rootBlock; }

  // The tree keeps what it shows through a rebuild that comes now (an
  // undo, a redo, an edit loaded in place): the selected block, else the
  // topmost one drawn, stays where it is in the region once the new tree
  // is laid out, found again by its element's GUID. Blocks of elements new
  // to the tree take their real sizes only once drawn, so a scroll offset
  // alone would land elsewhere.
  void keepViewThroughRebuild();

  // Opens the block's collapsed ancestors and scrolls it into view once it
  // has been laid out in two consecutive frames; a request not met within
  // 30 frames is dropped.
  void scrollToBlock(const std::shared_ptr<Block>& block);
  // Advances the request; called inside the tree's region after the tree.
  void applyScrollToBlock();

  // Makes the block tree's `Block::workflow` this panel; throws
  // std::bad_weak_ptr when no std::shared_ptr owns it.
  void setWorkflowReference();
  void setDrawAssetLibraryContent(std::function<void()> draw);
  // The palette at the panel's left, whose width moves the panel.
  void setBlocksPalette(BaseUI* palette);
  // The panel whose Workflow tab shows the tree on a touch platform.
  void setMobilePanel(MobilePanel* panel) { mobilePanel = panel; }
  // Brings the "Workflow" tab forward at the next draw, and the mobile
  // panel's Workflow tab.
  void switchToWorkflowTab();

  float getCurrentDpiScale() const override;
  bool isWorkflowTabActive() const override;

  // The width a panel takes when first sized: 0.3 of the render window's,
  // at most 450 times the UI scale.
  static float defaultWidth(float windowWidth, float scale);

  // Whether a scroll-to-block request waits.
  bool hasScrollRequest() const { return static_cast<bool>(scrollTarget); }
  std::string getSearchText() const { return searchBuffer; }
  // Replaces the search text, cut to 255 bytes.
  void setSearchText(const std::string& text);

 private:
  // Keeps the drop listener's position: the tree keeps its scroll position
  // for the two frames after a drop rebuilds it.
  void onDragDrop();
  // Restores or saves the scroll position of the tree's region.
  void keepScroll();
  // Advances keepViewThroughRebuild's request; inside the tree's region,
  // after the tree.
  void applyViewAnchor();
  // Scrolls the tree's region so the block's top edge sits a quarter of the
  // region below its top, unless it is already inside the visible band.
  void bringIntoView(const Block& block);
  void drawTree();

  BaseUI* tabs = nullptr;
  BaseUI* topBar = nullptr;
  BaseUI* blocksPalette = nullptr;
  MobilePanel* mobilePanel = nullptr;
  std::shared_ptr<Block> rootBlock;
  float savedScrollY = 0.0f;
  float restoreScrollY = 0.0f;
  int restoreFrames = 0;
  int dragDropListenerId = 0;
  MobileScrollManager scrollManager;
  float dpiScale = 1.0f;
  char searchBuffer[256] = {};
  std::function<void()> drawAssetLibraryContent;
  // The block kept in view through a rebuild: its element's GUID, its
  // distance from the region's top, and the frames the request may wait.
  struct ViewAnchor {
    std::string guid;
    float offset = 0.0f;
    int framesLeft = 0;
    int steadyFrames = 0;
  };
  ViewAnchor viewAnchor;
  float regionTop = 0.0f;
  bool hidden = false;
  // The width the panel had when it was hidden, given back when it shows.
  float hiddenWidth = 0.0f;
  std::shared_ptr<Block> scrollTarget;
  int scrollDrawnFrames = 0;
  int scrollFramesLeft = 0;
  bool switchTabRequested = false;
  bool sized = false;
};

}  // namespace Zorvane3D
