/*
 * Draws the palette of block templates, as a docked window on desktop and as an overlay opened by
 * a round plus button on mobile. init builds the templates from the schema and files them by
 * category; choosing a category refills visibleTemplates, and the desktop search narrows that list
 * at drawing time. draw picks the layout each frame, while drawMobileFabOverlay shows the button
 * as long as mobileExpanded is false. Both read the pixel ratio before they lay anything out and
 * bring the ImGui window stack back to its former depth when drawing fails.
 */
#include "editor/blocks/BlocksPalette.h"

#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/app/ZrvFontManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/script/ScriptParser.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreOverlayManager.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

// Stands in for a category colour that is missing or unreadable, and marks the "All" entry.
const ImVec4 kGrey(0.5f, 0.5f, 0.5f, 1.0f);
const ImVec4 kPaletteWhite(1, 1, 1, 1);
// Height kept free at the lower edge on mobile, by the open palette and the plus button alike. It
// is not scaled with the pixel ratio.
constexpr float kBottomBar = 60.0f;

float pixelRatio() {
  // getSingletonPtr gives null while no overlay manager exists; the layout then uses a ratio of 1.
  const Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  return overlays ? overlays->getPixelRatio() : 1.0f;
}

}  // namespace

BlocksPalette::BlocksPalette(std::string name) : BaseUI(std::move(name)), engine(Zorvane3DEngine::getEngine()) {}

BlocksPalette::~BlocksPalette() = default;

void BlocksPalette::init() {
  BaseUI::init();
  // Looked up once here, but topOffset asks the elements for their size each time, so a change in
  // their height is followed.
  tabsElement = getElementByName("tabs");
  topBarElement = getElementByName("topBar");
  loadCategoriesAndBlocks();
}

// Call this once: templates are added to the map, which is not cleared first. A command whose
// category the schema does not list is still stored, in grey, but "All" leaves it out because it
// walks the listed categories.
void BlocksPalette::loadCategoriesAndBlocks() {
  // Without a schema the palette stays empty.
  if (!engine) return;
  const std::shared_ptr<ScriptParser> parser = engine->getScriptParser();
  if (!parser) return;
  codeSchema = parser->getCodeSchema();
  if (!codeSchema) return;
  categories = codeSchema->getCategories();
  for (const pugi::xml_node& command : BlockTemplate::paletteCommands(*codeSchema)) {
    const std::string category = command.attribute("category").value();
    const std::string commandName = command.attribute("name").value();
    ImVec4 color = kGrey;
    for (const pugi::xml_node& node : categories) {
      if (category == node.attribute("name").value()) {
        color = getCategoryColor(node);
        break;
      }
    }
    auto entry = std::make_shared<BlockTemplate>(commandName, command, color);
    entry->init();
    templatesByCategory[category].push_back(std::move(entry));
  }
  filterBlocksByCategory();
}

void BlocksPalette::filterBlocksByCategory() {
  visibleTemplates.clear();
  if (selectedCategory == "All") {
    // Goes through the schema's categories, not the map, so "All" shows the groups in the schema's
    // order. Categories without commands are passed over.
    for (const pugi::xml_node& category : categories) {
      const auto found = templatesByCategory.find(category.attribute("name").value());
      if (found != templatesByCategory.end()) {
        visibleTemplates.insert(visibleTemplates.end(), found->second.begin(), found->second.end());
      }
    }
    return;
  }
  // An unknown category leaves the list empty, as it was cleared above.
  if (const auto found = templatesByCategory.find(selectedCategory); found != templatesByCategory.end()) {
    visibleTemplates = found->second;
  }
}

void BlocksPalette::setSelectedCategory(const std::string& category) {
  if (category == selectedCategory) return;
  selectedCategory = category;
  filterBlocksByCategory();
}

// fillColor2 wins, contextMenuColor is used when that is empty, and text that holds no colour
// gives grey.
ImVec4 BlocksPalette::getCategoryColor(const pugi::xml_node& category) {
  std::string text = category.attribute("fillColor2").value();
  if (text.empty()) text = category.attribute("contextMenuColor").value();
  return BlocksHelper::hexColorToImVec4(text, kGrey);
}

bool BlocksPalette::mobileWorkflowShown() const { return mobilePanel && mobilePanel->isWorkflowTabActive(); }

// Zero while the mobile palette is not on screen. On desktop with a ratio of 2 the palette is 300
// wide, or 20 when collapsed; a ratio below 1 does not shrink it. The ratio is the one stored by
// the last drawing.
float BlocksPalette::getWidth() const {
  const bool mobile = isMobileMode();
  if (mobile && !(mobileExpanded && mobileWorkflowShown())) return 0.0f;
  float width = collapsed ? 10.0f : (mobile ? 125.0f : 150.0f);
  if (dpiScale > 1.0f) width *= dpiScale;
  return width;
}

// Remembers whether the palette was open, so that restoreForWorkflowTab reopens it only in that
// case. Call it once per tab change: a second call in a row would see the palette shut and forget
// that it had been open.
void BlocksPalette::hideForPropertiesTab() {
  hiddenForPropertiesTab = mobileExpanded;
  mobileExpanded = false;
}

void BlocksPalette::restoreForWorkflowTab() {
  if (!hiddenForPropertiesTab) return;
  mobileExpanded = true;
  hiddenForPropertiesTab = false;
}

void BlocksPalette::setSearchText(const std::string& text) {
  // Text too long for the buffer is cut, with one byte kept for the closing zero.
  const std::size_t length = std::min(text.size(), sizeof searchBuffer - 1);
  std::memcpy(searchBuffer, text.data(), length);
  searchBuffer[length] = '\0';
}

std::vector<std::shared_ptr<BlockTemplate>> BlocksPalette::getListedTemplates() const {
  // On mobile the search text is ignored, since the search field is drawn only in the desktop
  // layout.
  if (searchBuffer[0] == '\0' || isMobileMode()) return visibleTemplates;
  const std::string search = Zorvane3DUtils::toLower(searchBuffer);
  std::vector<std::shared_ptr<BlockTemplate>> listed;
  for (const auto& entry : visibleTemplates) {
    // Both sides are lowercased and matched anywhere in the caption, so "Lig" finds "Spotlight".
    // The order of visibleTemplates is kept.
    if (Zorvane3DUtils::toLower(entry->getCaption()).find(search) != std::string::npos) listed.push_back(entry);
  }
  return listed;
}

float BlocksPalette::topOffset() const {
  // Missing elements count as height 0.
  return (tabsElement ? tabsElement->getSize().y : 0.0f) + (topBarElement ? topBarElement->getSize().y : 0.0f) - 2.0f;
}

void BlocksPalette::checkMobileClickOutside() {
  // Dragging a template out of the palette holds the button down outside it, which would otherwise
  // close the palette in mid-drag.
  if (BlockTemplate::draggedTemplate || pinned) return;
  // ImGui claims the mouse over its own windows, so a press on the palette does not close it. The
  // current frame is still drawn in full, and the palette is gone from the next one.
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left) && !ImGui::GetIO().WantCaptureMouse) mobileExpanded = false;
}

void BlocksPalette::draw(const Ogre::RenderTargetViewportEvent&) {
  if (engine && engine->isRunning()) return;
  // `hidden` concerns the desktop layout alone; mobile goes by mobileExpanded.
  if (hidden && !isMobileMode()) {
    // The workflow panel and the bottom bar start where it would.
    size = ImVec2(0.0f, 0.0f);
    return;
  }
  dpiScale = pixelRatio();
  // Taken before anything is drawn, so that windows begun but not ended by a failed drawing can be
  // closed down to this depth.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  const bool drawn = guarded("BlocksPalette::draw", [this] {
    if (isMobileMode()) {
      // These returns leave the lambda, not draw.
      if (!mobileExpanded || !mobileWorkflowShown()) return;
      checkMobileClickOutside();
      drawMobileExpandedPalette();
      return;
    }
    const Ogre::RenderWindow* window = getWindow();
    // Without a render window the height comes from ImGui's display size.
    const float height = window ? static_cast<float>(window->getHeight()) : ImGui::GetIO().DisplaySize.y;
    const float y0 = topOffset();
    const float width = getWidth();
    ImGui::SetNextWindowPos(ImVec2(0, y0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height - y0), ImGuiCond_Always);
    const ImGuiWindowFlags flags =
        collapsed ? ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                        ImGuiWindowFlags_NoScrollbar
                  : ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove;
    ImGui::Begin("BlocksPalette", nullptr, flags);
    drawCollapseToggle();
    // The toggle above may just have changed this flag, so the contents vanish or appear at once,
    // while the window takes its new width in the next frame.
    if (!collapsed) {
      drawCategoryTabs();
      ImGui::Separator();
      drawBlocksList();
    }
    // Runs before End, while the palette is still ImGui's current window.
    calculateSize();
    ImGui::End();
  });
  if (!drawn) recoverImGuiWindowsTo(depth);
}

void BlocksPalette::drawCollapseToggle() {
  const float s = scale();
  ImGui::SetCursorPos(ImVec2(3 * s, 3 * s));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.3f, 0.3f, 0.3f, 1));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.4f, 0.4f, 1));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.2f, 0.2f, 0.2f, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, kPaletteWhite);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2 * s);
  // A label starting with ## shows no text; the arrow is painted over the empty button afterwards.
  if (RecordedWidgets::button("##collapse_toggle", ImVec2(14 * s, 14 * s))) collapsed = !collapsed;
  // ImGui reports the rectangle of the last item, so this must directly follow the button.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::PopStyleVar();
  // The count has to match the four colours pushed above, or the style would leak into later
  // widgets.
  ImGui::PopStyleColor(4);
  const float cx = (min.x + max.x) * 0.5f;
  const float cy = (min.y + max.y) * 0.5f;
  const float d = 4 * s;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The arrow points right when a click would open the palette and left when it would collapse it.
  // At scale 1 it is 3.2 wide and 4.8 high.
  if (collapsed) {
    list->AddTriangleFilled(ImVec2(cx - 0.4f * d, cy - 0.6f * d), ImVec2(cx - 0.4f * d, cy + 0.6f * d),
                            ImVec2(cx + 0.4f * d, cy), IM_COL32_WHITE);
  } else {
    list->AddTriangleFilled(ImVec2(cx + 0.4f * d, cy - 0.6f * d), ImVec2(cx + 0.4f * d, cy + 0.6f * d),
                            ImVec2(cx - 0.4f * d, cy), IM_COL32_WHITE);
  }
}

ImVec4 BlocksPalette::selectedCategoryColor() const {
  for (const pugi::xml_node& category : categories) {
    if (selectedCategory == category.attribute("name").value()) return getCategoryColor(category);
  }
  // Reached for "All", unless the schema has a category of that name.
  return ImVec4(0.5f, 0.5f, 0.5f, 0.8f);
}

void BlocksPalette::drawCategoryTabs() {
  const float s = scale();
  ImGui::SetCursorPos(ImVec2(3 * s, 20 * s));
  const float available = getWidth() - 2 * (3 * s);
  // Read before the field is drawn, so the clear button follows the first typed letter one frame
  // later.
  const bool hasText = searchBuffer[0] != '\0';
  // At scale 1 and width 150 there are 144 available; with text the field shrinks to 124, which
  // leaves room for the 18 wide clear button.
  ImGui::SetNextItemWidth(hasText ? available - 20 * s : available);
  inputText("##BlockSearch", searchBuffer, sizeof searchBuffer, nullptr, "Search...", false, 0);
  if (hasText) {
    ImGui::SameLine();
    // A zero in the first byte is enough, as the buffer is read as a C string.
    if (RecordedWidgets::button("X##ClearSearch", ImVec2(18 * s, 0))) searchBuffer[0] = '\0';
  }
  ImGui::SetCursorPosX(3 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2 * s);
  // One line more than there are categories, for the "All" entry.
  const float popupHeight =
      static_cast<float>(categories.size() + 1) * ImGui::GetTextLineHeightWithSpacing() + 30.0f;
  drawCategoryDropdown("##CategoryDropdown", available, popupHeight);
  ImGui::PopStyleVar();
}

void BlocksPalette::drawMobileCategoryTabs() {
  const float p = 4 * scale();
  const float available = ImGui::GetContentRegionAvail().x;
  float width = available - 2 * p;
  // When the margins leave less than 50, they are given up: 55 available with p at 4 would be 47,
  // so the full 55 is used. With 40 available the width is still 50.
  if (width < 50.0f) width = available > 50.0f ? available : 50.0f;
  const Ogre::RenderWindow* window = getWindow();
  const float height = window ? static_cast<float>(window->getHeight()) : ImGui::GetIO().DisplaySize.y;
  // Many categories would outgrow a small screen, so the popup stops at 60 percent of the window
  // height.
  const float popupHeight = std::min(
      0.6f * height, static_cast<float>(categories.size() + 1) * ImGui::GetTextLineHeightWithSpacing() + 30.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, p);
  drawCategoryDropdown("##MobileCategoryDropdown", width, popupHeight);
  ImGui::PopStyleVar();
}

// Shared by both layouts, which differ in id, width and popup height. The closed box is tinted
// with the selected category's colour.
void BlocksPalette::drawCategoryDropdown(const char* id, float width, float popupHeight) {
  const ImVec4 frame = selectedCategoryColor();
  ImGui::PushStyleColor(ImGuiCol_FrameBg, frame);
  // Brightening can push a channel past 1, as 0.9 becomes 1.08; ImGui clamps it when it packs the
  // colour.
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(frame.x * 1.2f, frame.y * 1.2f, frame.z * 1.2f, 1));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(frame.x * 0.8f, frame.y * 0.8f, frame.z * 0.8f, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, kPaletteWhite);
  ImGui::SetNextItemWidth(width);
  // The next window begun is the combo's popup, so this size applies to the open list and not to
  // the closed box.
  ImGui::SetNextWindowSize(ImVec2(width, popupHeight));
  const bool open = RecordedWidgets::beginCombo(id, selectedCategory.c_str(), ImGuiComboFlags_HeightLargest);
  // Popped ahead of the early return, so the colour stack is even whether the list is open or not.
  // EndCombo, in contrast, may run only when beginCombo returned true.
  ImGui::PopStyleColor(4);
  if (!open) return;
  const auto entry = [this](const std::string& label, const ImVec4& dot) {
    const float r = 0.3f * ImGui::GetTextLineHeight();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddCircleFilled(
        ImVec2(cursor.x + 2 + r, cursor.y + ImGui::GetTextLineHeight() * 0.5f), r, ImGui::GetColorU32(dot));
    // The dot goes straight to the draw list and takes up no layout space, so the label is moved
    // past it. With a line height of 20 the radius is 6 and the shift 20.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 2 * r + 8);
    const bool selected = label == selectedCategory;
    if (RecordedWidgets::selectable(label.c_str(), selected)) {
      // The list is refilled at once, and entries drawn later in this frame already compare with
      // the new choice.
      selectedCategory = label;
      filterBlocksByCategory();
    }
    if (selected) ImGui::SetItemDefaultFocus();
  };
  entry("All", kGrey);
  for (const pugi::xml_node& category : categories) {
    const std::string name = category.attribute("name").value();
    // ImGui derives an entry's id from its label, so a category without a name is left out.
    if (!name.empty()) entry(name, getCategoryColor(category));
  }
  ImGui::EndCombo();
}

void BlocksPalette::drawBlocksList() {
  // The entries' draw takes a viewport event, and there is none to pass on here, so they get one
  // whose source is null.
  static const Ogre::RenderTargetViewportEvent placeholder{nullptr};
  // Without item spacing the entries touch each other.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  if (!isMobileMode()) {
    ImGui::BeginChild("BlocksList", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    for (const auto& entry : getListedTemplates()) entry->draw(placeholder);
    // EndChild is due whatever BeginChild returned, so the result is not looked at.
    ImGui::EndChild();
  } else {
    scrollManager.beginScroll("BlocksListMobile", ImVec2(0, ImGui::GetContentRegionAvail().y), 0, true, nullptr,
                              nullptr);
    for (const auto& entry : visibleTemplates) entry->draw(placeholder);
    scrollManager.endScroll();
  }
  ImGui::PopStyleVar();
}

// Draws just the coloured square. The button stays ImGui's last item after the return, which lets
// callers read its rectangle and paint their symbol over it.
bool BlocksPalette::drawIconButton(const char* label, float size, ImVec4 color, ImVec4 hovered, ImVec4 active) {
  ImGui::PushStyleColor(ImGuiCol_Button, color);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, active);
  const bool clicked = RecordedWidgets::button(label, ImVec2(size, size));
  ImGui::PopStyleColor(3);
  return clicked;
}

void BlocksPalette::drawPinButton(float size) {
  const bool clicked =
      pinned ? drawIconButton("##pin", size, ImVec4(0.2f, 0.4f, 0.6f, 1), ImVec4(0.3f, 0.5f, 0.7f, 1),
                              ImVec4(0.1f, 0.3f, 0.5f, 1))
             : drawIconButton("##pin", size, ImVec4(0.3f, 0.3f, 0.3f, 0.8f), ImVec4(0.4f, 0.4f, 0.4f, 1),
                              ImVec4(0.2f, 0.2f, 0.2f, 1));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Flipped after the button was drawn: the symbol below shows the new state at once, the colour
  // one frame later.
  if (clicked) pinned = !pinned;
  const float q = 0.35f * size;
  const float cx = (min.x + max.x) * 0.5f;
  const float cy = (min.y + max.y) * 0.5f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Pinned is a solid upright pin of head, shaft and tip; unpinned is an outlined ring with a
  // slanted line.
  if (pinned) {
    list->AddCircleFilled(ImVec2(cx, cy - 0.5f * q), 0.4f * q, IM_COL32_WHITE);
    list->AddRectFilled(ImVec2(cx - 0.15f * q, cy - 0.3f * q), ImVec2(cx + 0.15f * q, cy + 0.3f * q), IM_COL32_WHITE);
    list->AddTriangleFilled(ImVec2(cx - 0.2f * q, cy + 0.3f * q), ImVec2(cx + 0.2f * q, cy + 0.3f * q),
                            ImVec2(cx, cy + 0.8f * q), IM_COL32_WHITE);
  } else {
    list->AddCircle(ImVec2(cx - 0.2f * q, cy - 0.2f * q), 0.35f * q, IM_COL32_WHITE, 12, 1.5f);
    list->AddLine(ImVec2(cx - 0.05f * q, cy - 0.05f * q), ImVec2(cx + 0.4f * q, cy + 0.4f * q), IM_COL32_WHITE, 1.5f);
  }
}

void BlocksPalette::drawCloseButton(float size) {
  if (drawIconButton("##close", size, ImVec4(0.5f, 0.2f, 0.2f, 0.8f), ImVec4(0.7f, 0.3f, 0.3f, 1),
                     ImVec4(0.4f, 0.1f, 0.1f, 1))) {
    // Closes the palette even when it is pinned, and leaves the pin as it is for the next opening.
    mobileExpanded = false;
  }
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const float cx = (min.x + max.x) * 0.5f;
  const float cy = (min.y + max.y) * 0.5f;
  // Arms of a quarter of the button each way make the cross half as wide as the button.
  const float h = 0.25f * size;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddLine(ImVec2(cx - h, cy - h), ImVec2(cx + h, cy + h), IM_COL32_WHITE, 2.0f);
  list->AddLine(ImVec2(cx - h, cy + h), ImVec2(cx + h, cy - h), IM_COL32_WHITE, 2.0f);
}

void BlocksPalette::drawMobileExpandedPalette() {
  const Ogre::RenderWindow* window = getWindow();
  const float height = window ? static_cast<float>(window->getHeight()) : ImGui::GetIO().DisplaySize.y;
  const float y0 = topOffset();
  const float width = getWidth();
  const float s = scale();
  const float p = 4 * s;
  const float b = 18 * s;
  const float g = 2 * s;
  ImGui::SetNextWindowPos(ImVec2(0, y0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, height - y0 - kBottomBar), ImGuiCond_Always);
  ImGui::Begin("BlocksPaletteMobile", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
  // Pin and close button are placed from the right edge. At scale 1 and width 125 they start at 79
  // and 99, so the 18 wide pin ends 2 before the close button.
  ImGui::SetCursorPos(ImVec2(width - 2 * b - g - 2 * p, p));
  drawPinButton(b);
  ImGui::SetCursorPos(ImVec2(width - b - 2 * p, p));
  drawCloseButton(b);
  // The category box starts below the button row, at 26 for scale 1.
  ImGui::SetCursorPos(ImVec2(0, b + 2 * p));
  drawMobileCategoryTabs();
  ImGui::Separator();
  drawBlocksList();
  calculateSize();
  ImGui::End();
}

// Shows the plus button only on mobile and while the palette is shut. It also stays away when the
// workflow tab is not active, the engine runs or the virtual keyboard is visible.
void BlocksPalette::drawMobileFabOverlay() {
  if (!isMobileMode() || mobileExpanded || (mobilePanel && !mobilePanel->isWorkflowTabActive())) return;
  if (engine && engine->isRunning()) return;
  if (engine) {
    const std::shared_ptr<VirtualKeyboard> keyboard = engine->getVirtualKeyboard();
    if (keyboard && keyboard->visible) return;
  }
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  if (!guarded("BlocksPalette::drawMobileFabOverlay", [this] { drawMobileFab(); })) recoverImGuiWindowsTo(depth);
}

void BlocksPalette::drawMobileFab() {
  dpiScale = pixelRatio();
  const float s = scale();
  const float d = 50 * s;
  const float m = 15 * s;
  const Ogre::RenderWindow* window = getWindow();
  const float height = window ? static_cast<float>(window->getHeight()) : ImGui::GetIO().DisplaySize.y;
  // Lower left corner, above the bottom bar: in a window 800 high at scale 1 the top edge lies at
  // 800 - 60 - 50 - 15 = 675.
  ImGui::SetNextWindowPos(ImVec2(m, height - kBottomBar - d - m), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(d, d), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // Rounding by half the side turns the square window into a circle.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, d / 2);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.2f, 0.5f, 0.8f, 1));
  ImGui::Begin("##BlocksPaletteFab", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  // Raised in each frame, so that other windows do not cover the button.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  if (drawIconButton("##fab", d, ImVec4(0, 0, 0, 0), ImVec4(0.3f, 0.6f, 0.9f, 1), ImVec4(0.1f, 0.4f, 0.7f, 1))) {
    // From the next frame on drawMobileFabOverlay returns early and the button is gone.
    mobileExpanded = true;
  }
  ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", 0.7f * d);
  // Falls back to ImGui's current font, which is then drawn at the same size.
  if (!font) font = ImGui::GetFont();
  const float fontSize = 0.7f * d;
  // Measured with the very font and size used for drawing, or the plus sign would sit off centre.
  const ImVec2 textSize = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, "+");
  const ImVec2 origin = ImGui::GetWindowPos();
  ImGui::GetWindowDrawList()->AddText(font, fontSize,
                                      ImVec2(origin.x + (d - textSize.x) * 0.5f, origin.y + (d - textSize.y) * 0.5f),
                                      IM_COL32_WHITE, "+");
  ImGui::End();
  // One colour and two style variables were pushed before Begin, so they are popped after End.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

}  // namespace Zorvane3D
