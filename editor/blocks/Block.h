#pragma once

#include "editor/blocks/BlockDropObservers.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class BlockWorkflowHost;
class ContextMenu;
class ScriptFaults;
class ZrvBase2D;
class ZrvBase3D;

// One visual node of the block tree: a framed, coloured card for one command
// element of the game document, with its child blocks below it in document
// order. The Workflow owns the root block (the main block) and loads it with
// the document's root element. The class-wide statics hold the block
// editor's shared state: main, selected, hovered and dragged blocks, the id
// map, the drop observers, and the search and AI-change filters.
//
// Blocks are made with std::make_shared and initialised with init(). Main
// thread only, inside the editor's ImGui frame.
//
// A block keeps its element's handle across frames. Undo, redo, a reload or
// an outside edit may free the elements; the tree notes the document store's
// structure epoch when it is loaded, and while the epoch differs no block
// reads its element and the main block draws nothing, until the tree is
// loaded again.
class Block : public std::enable_shared_from_this<Block> {
 public:
  using Ptr = std::shared_ptr<Block>;

  Block(const std::string& name, const ImVec4& color, pugi::xml_node& node, const Ptr& parent, bool floating);
  ~Block();
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Construction and loading.
  void init();
  // Points the block at `node` and builds one block per child element,
  // down to the code schema's nesting limit.
  void loadXml(pugi::xml_node& node);
  void clear();

  // Lookup and accessors.
  static Ptr getBlockById(int id);
  // The element's handle; read through it only while isTreeCurrent().
  pugi::xml_node getXmlNode() const { return xmlNode; }
  int getXmlId() const { return xmlId; }
  const std::string& getName() const { return name; }
  const std::vector<Ptr>& getChilds() const { return childs; }
  ImVec2 getSize() const { return size; }
  Ptr getParent() const { return parent.lock(); }
  bool isCollapsed() const { return isCollapse; }
  bool isMain() const { return isMainBlock; }
  int getBorderVariant() const { return borderVariant; }
  ImVec2 getScreenPos() const { return screenPos; }
  ImVec2 getScreenSize() const { return screenSize; }
  void setDisplayCaption(const std::string& text) { displayCaption = text; }
  // The command's entry in the code schema (empty for an unknown command);
  // valid while the schema that built the block lives.
  pugi::xml_node getSchemaCommand() const { return schemaCommand; }
  // The running scene's object for this element, looked up on every call
  // (objects go with a game reload or an in-place delete); null when none.
  ZrvBase3D* get3DModel() const;
  ZrvBase2D* get2DModel() const;
  // A new element id from the document store (never a live one); the text
  // form counts on the process counter and names ImGui items.
  static int getNextId();
  static std::string getNextIdStr();
  static void setContextMenu(std::shared_ptr<ContextMenu> menu);

  // Tree changes.
  bool addChildBlock(const Ptr& child, int index, bool skipXml);
  bool removeChildBlock(const Ptr& child);
  bool removeFromParent();
  bool isChildOf(const Ptr& other) const;
  void insertNodeAtIndex(pugi::xml_node& node, int index);
  void expandAncestors();
  void recalcSize();

  // Selection and filters. Selecting a block announces it (event 19) once,
  // when it was not selected before; a click or tap on it (clickSelect)
  // announces it every time, so the editor takes the gizmo back to its
  // object after the gizmo let go of it (Escape).
  void selectBlock();
  void clickSelect();
  int aiChangeBorderType() const;
  bool matchesChangeFilter() const;
  bool matchesChangeFilterRecursive() const;
  bool matchesSearchFilter() const;
  bool matchesSearchFilterRecursive() const;
  static bool isDraggingBlock();

  // Press, drag and drop (the Workflow's block moves and palette drops).
  // detectDragBegin runs in every block before its region closes,
  // detectDragDrop after it closed (only the main block acts on it).
  void detectDragBegin(bool down);
  void onDragBegin();
  // A deep copy standing for the same elements, detached from the start: it
  // and its children never take the id map's entries nor become hovered.
  Ptr copyBlock();
  void detectDragDrop(bool down);
  void drawDragBlock();
  void autoScrollWhileDragging();
  void drawDragDropInsertionLine();
  bool canDrop() const;
  int getChildIndexByYPos(float y) const;
  Ptr resolveDropTarget(bool& sceneDrop);
  void onDragDrop();
  void reparentWorkflowBlock();
  void addBlockFromPalette();
  pugi::xml_node createDroppedNode(const Ptr& target, const std::string& command);
  void registerSubtreeIds(pugi::xml_node& node);
  void insertDroppedBlock(const Ptr& target, const Ptr& newBlock, pugi::xml_node& node, int index);
  // Places a 3D model dropped on the scene where the pointer meets a
  // surface; the surface's height, or nothing for other commands.
  std::optional<float> applySceneDropPosition(pugi::xml_node& node);
  // Lifts the dropped object until its lowest point rests at `surfaceY`.
  static void restOnSurface(pugi::xml_node& node, float surfaceY);
  void renderDroppedBlockLive(pugi::xml_node& node, const Ptr& target, const std::string& command);
  static void resetDragState();
  // A block or a palette template is being dragged.
  static bool isDragging();
  // The point lies in the "Workflow" window, or in the "MobilePanel" window
  // while the Workflow's tab shows (edges included).
  static bool isMouseOverWorkflowArea(ImVec2 point);
  static bool isMouseOverWorkflowArea();
  // The ImGui window of that name, drawn this frame or the last one,
  // contains the point (edges included); a window that does not exist does
  // not.
  static bool isPointInWindow(const char* windowName, ImVec2 point);
  bool isDetachedCopy() const { return detachedCopy; }
  bool isFloating() const { return floating; }

  // Layout and drawing.
  void draw(ImVec2 pos);
  void drawBlock();
  void drawChilds();
  void buildTextures(const ImVec4& fillColor);
  void resolveSoloNameValue();
  bool isAttributeShownOnBlock(const std::string& attributeName) const;
  static ImVec4 getBlockColor(const std::string& commandName);
  static ImVec2 getDefaultSize();
  static ImVec2 getPadding();
  static float getLineHeight();
  float captionSideClearance() const;
  bool isMouseHover() const;
  bool isMouseHoveringOverCurrentWindow() const;
  bool wasDrawnThisFrame() const;
  // Drawn in this frame or the one before: on screen as the user sees it,
  // also from inside a frame that has not drawn the tree yet.
  bool wasDrawnLately() const;
  // Drawn, or laid out outside the visible canvas, in this frame: its
  // screen position is this frame's. A collapsed or filtered-out block is
  // not placed.
  bool wasPlacedThisFrame() const;
  Ptr findBlockAtPosition(ImVec2 point);
  void centerBlock() const;
  // An attribute value as a block shows it: at most 50 bytes of whole UTF-8
  // characters, followed by "..." when cut.
  static std::string shownAttributeValue(const std::string& value);
  // The solo name and attribute lines drawn in the last frame.
  const std::string& getSoloName() const { return soloName; }
  int getShownAttributeCount() const { return shownAttributeCount; }

  // Whether the tree was loaded from the document as it is now (the store's
  // structure epoch has not moved since); noteDocumentStructure() says it
  // is again, for edits that change document and tree together.
  static bool isTreeCurrent();
  static void noteDocumentStructure();
  // Blocks alive in the process.
  static int getLiveBlockCount();
  // Drops every class-wide reference and filter (the editor's end, tests).
  static void resetClassState();

  // Class-wide state.
  static Ptr mainBlock;
  static Ptr selectedBlock;
  static std::unordered_map<int, Ptr> blocksById;
  static Ptr mouseHoverBlock;
  static Ptr pressedBlock;
  static Ptr dragSource;
  static Ptr dragBlock;
  static Ptr dragTarget;
  static BlockDropObservers dragDropDelegate;
  static std::shared_ptr<ContextMenu> contextMenu;
  static std::shared_ptr<BlockWorkflowHost> workflow;
  // The generator's faults: the block of an element that has one is
  // outlined in red, with the message as its tooltip. Null marks none.
  static std::shared_ptr<const ScriptFaults> scriptFaults;
  static std::string searchFilter;
  static bool showOnlyChanges;
  static bool hasAiChanges;
  static bool ancestorMatchesFilter;
  static int insertionLineAlpha;
  static float lastDragMouseY;
  static bool hasEnteredFromBelow;

 private:
  enum BorderPiece { TopLeft, TopRight, BottomLeft, BottomRight, Top, Bottom, Left, Right, PieceCount };

  // The scale of block measures: the Workflow's, or 1 without one; and the
  // same for measures scaled only when it is above 1.
  static float dpiScale();
  static float grownScale();
  // The element's attributes may be read: the tree is current.
  bool canReadElement() const { return !inDocumentTree || isTreeCurrent(); }
  // Builds the child blocks of this block's element, breadth by breadth and
  // without recursion, down to the nesting limit.
  void buildChildBlocks();
  void appendChildFor(pugi::xml_node childNode);
  void ensureTextures();
  void drawBlockBorder(ImVec2 origin);
  void drawFaultMark(ImVec2 origin);
  void drawBlockCaption(ImVec2 origin);
  void drawSingleLineCaption(ImVec2 origin, const std::string& caption);
  void drawWrappedCaption(ImVec2 origin, const std::string& caption, float maxWidth);
  void drawSoloName(ImVec2 origin);
  void drawBlockIcon(ImVec2 origin);
  void drawCollapseButton(ImVec2 origin);
  void drawAttributes(ImVec2 origin);
  void drawContent();
  // The width a text of the block may take when `around` of the block's
  // width goes to what stands beside it: the rest of its width limit, never
  // less than a small minimum.
  float textRoom(float around) const;
  // The block's own texts take `width` this frame.
  void widenTo(float width);
  // The block's caption and its element's name, as agents read the tree.
  std::string recordedLabel() const;
  // Ends a drag without a drop (right click, two-finger tap, Escape).
  static void cancelDrag();
  void detectDragBeginMobile(bool down);
  void clearPress();
  // The element's id entry is this block's to take and drop.
  bool ownsIdEntry() const { return !detachedCopy && xmlId != -1; }

  int windowFlags = 167;
  std::weak_ptr<Block> selfRef;
  pugi::xml_node xmlNode;
  std::string name;
  std::string displayCaption;
  std::string iconName;
  // Whether the command's Lua holds its children's: what is dropped on a
  // block that does not goes beside it.
  bool takesChildBlocks = true;
  void* iconTexture = nullptr;
  ImVec2 iconSize{0, 0};
  float captionBottom = 0;
  float extraHeight = 0;
  ImVec2 size{0, 0};
  // The widest the block's texts let it grow: what its parent leaves it
  // (the main block: the region's width), so that the tree fits its panel.
  // Blocks outside the tree have no limit.
  float widthLimit = std::numeric_limits<float>::max();
  // What its own texts and its children took when last drawn; its width is
  // the larger of the two (and the default width).
  float ownWidth = 0;
  float childrenWidth = 0;
  ImVec4 color{0, 0, 0, 0};
  ImVec2 screenPos{0, 0};
  ImVec2 screenSize{0, 0};
  // Weak: a child holding its parent would keep a removed subtree alive.
  std::weak_ptr<Block> parent;
  // Part of the Workflow's tree (the main block and what is built below
  // it), whose elements the store may free under it.
  bool inDocumentTree = false;
  std::vector<Ptr> childs;
  // Border pieces per variant (0 normal, 1 hovered or selected, 2 added by
  // the AI, 3 changed by the AI), and the filled middle.
  std::vector<void*> borderTextures[PieceCount];
  void* textureBackground = nullptr;
  // The texture cache generation the pieces and icon slot came from: a
  // closed engine takes its textures with it.
  std::uint64_t texturesGeneration = 0;
  int xmlId = -1;
  pugi::xml_node schemaCommand;
  bool showAttributes = true;
  std::unordered_set<std::string> attributesOnBlock;
  std::string soloName;
  bool floating = false;
  // A drag copy or a block inside one: stands for elements of the tree
  // without being part of it.
  bool detachedCopy = false;
  bool selectedOnPress = false;
  int borderVariant = 0;
  bool isMainBlock = false;
  std::string imguiId;
  double pressTime = 0;
  ImVec2 pressPos{0, 0};
  int shownAttributeCount = 0;
  ImVec2 dragGrabOffset{0, 0};
  bool isCollapse = false;
  int lastDrawnFrame = -1;
  int lastPlacedFrame = -1;
};

}  // namespace Zorvane3D
