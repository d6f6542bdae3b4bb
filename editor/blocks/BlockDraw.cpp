// Block layout and drawing: the framed card of one block (border, caption,
// solo name, icon, collapse button, attribute lines), its children centred
// below it, block colours and the hover tests.
#include "editor/blocks/Block.h"

#include "editor/blocks/BlockWorkflowHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/ScriptFaults.h"
#include "editor/blocks/UIUtils.h"
#include "editor/blocks/WrappedLines.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/script/ScriptParser.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>
#include <string_view>

namespace Zorvane3D {

namespace {

constexpr float kBaseSize = 120.0f;
constexpr float kBasePadding = 15.0f;
constexpr float kBaseLineHeight = 20.0f;
constexpr float kCaptionTop = 6.0f;
// The side of the block icons in media/blockIcons.
constexpr float kIconSide = 32.0f;
constexpr float kPiece = 8.0f;
constexpr std::size_t kValueLimit = 50;
// The least room a wrapped value or name gets, however little the panel
// leaves a deeply nested block: past that the tree scrolls sideways.
constexpr float kMinTextRoom = 60.0f;
constexpr float kBrightness = 0.7f;
const ImVec4 kFallbackColor(0.7f, 0.7f, 0.6f, 1.0f);
const ImVec4 kCyan(0, 1, 1, 1);
const ImVec4 kWhite(1, 1, 1, 1);
const ImVec4 kYellow(1, 1, 0, 1);

// Border colours of the variants: normal, hovered or selected, added by the
// AI, changed by the AI.
const ImVec4 kVariantColors[4] = {ImVec4(1, 1, 1, 0.8f), ImVec4(1, 1, 0, 0.8f), ImVec4(0.25f, 0.9f, 0.35f, 0.9f),
                                  ImVec4(1, 0.6f, 0.1f, 0.9f)};

struct PieceSpec {
  const char* name;
  int x0, y0, x1, y1;
  bool flipVertical, flipHorizontal;
};
// In the order of Block::BorderPiece.
const PieceSpec kPieces[8] = {
    {"textureTopLeft", 0, 0, 7, 7, false, false},         {"textureTopRight", 0, 0, 7, 7, false, true},
    {"textureBottomLeft", 0, 0, 7, 7, true, false},       {"textureBottomRight", 0, 0, 7, 7, true, true},
    {"BlockTextureTop", 8, 0, 247, 7, false, false},      {"BlockTextureBottom", 8, 247, 247, 255, false, false},
    {"BlockTextureLeft", 0, 8, 7, 247, false, false},     {"BlockTextureRight", 248, 8, 255, 247, false, false},
};
const PieceSpec kBackground = {"BlockTextureBackground", 7, 7, 248, 248, false, false};

// At most `limit` bytes of `text`, ending on a whole UTF-8 character.
std::string cutUtf8(const std::string& text, std::size_t limit) {
  std::size_t end = std::min(limit, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

ImTextureID textureId(void* handle) { return static_cast<ImTextureID>(handle); }

void image(void* texture, ImVec2 at, ImVec2 extent) {
  ImGui::SetCursorPos(at);
  ImGui::Image(textureId(texture), extent, ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
}

void coloredText(const ImVec4& color, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

float textWidth(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

}  // namespace

float Block::dpiScale() { return workflow ? workflow->getCurrentDpiScale() : 1.0f; }

float Block::grownScale() { return std::max(1.0f, dpiScale()); }

ImVec2 Block::getDefaultSize() { return ImVec2(kBaseSize * grownScale(), kBaseSize * grownScale()); }

ImVec2 Block::getPadding() { return ImVec2(kBasePadding * grownScale(), kBasePadding * grownScale()); }

float Block::getLineHeight() { return kBaseLineHeight * grownScale(); }

float Block::captionSideClearance() const { return childs.empty() ? getPadding().x : 32.0f * dpiScale(); }

ImVec4 Block::getBlockColor(const std::string& commandName) {
  if (commandName == "Set" || commandName == "Var" || commandName == "Increment") return ImVec4(1, 0, 0, 1);
  if (commandName == "Loop") return ImVec4(1, 1, 0, 1);
  if (commandName.find("If") != std::string::npos) return ImVec4(0, 1, 0, 1);
  if (commandName.find("Comment") != std::string::npos) return ImVec4(0, 0.6f, 0, 1);
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  const pugi::xml_node category = schema.getCategoryNode(schema.getCommandCategory(commandName));
  if (!category) return kFallbackColor;
  return BlocksHelper::hexColorToImVec4(category.attribute("blockColor").value(), kFallbackColor);
}

void Block::buildTextures(const ImVec4& fillColor) {
  for (auto& list : borderTextures) list.clear();
  for (const ImVec4& borderColor : kVariantColors) {
    for (int piece = 0; piece < PieceCount; ++piece) {
      const PieceSpec& spec = kPieces[piece];
      borderTextures[piece].push_back(UIUtils::createRoundRectTexture(spec.name, fillColor, borderColor, spec.x0,
                                                                      spec.y0, spec.x1, spec.y1, 8, 8,
                                                                      spec.flipVertical, spec.flipHorizontal,
                                                                      kBrightness));
    }
  }
  textureBackground = UIUtils::createRoundRectTexture(kBackground.name, fillColor, kVariantColors[0], kBackground.x0,
                                                      kBackground.y0, kBackground.x1, kBackground.y1, 240, 240, false,
                                                      false, kBrightness);
}

void Block::ensureTextures() {
  // Built when first drawn, and again once the engine that made them closed.
  if (texturesGeneration == UIUtils::getCacheGeneration() && textureBackground) return;
  iconTexture = nullptr;
  iconSize = ImVec2(0, 0);
  buildTextures(color);
  texturesGeneration = UIUtils::getCacheGeneration();
}

void Block::draw(ImVec2 pos) {
  try {
    const ImVec2 padding = getPadding();
    // The hovered block is the one under the mouse in this frame: one left
    // from a frame before would keep its highlight after the mouse went
    // away, beside the block the scene selects.
    if (isMainBlock) mouseHoverBlock.reset();
    // The elements may be gone until the tree is loaded again; the tree
    // holds its place meanwhile, so its region keeps its scroll position.
    if (isMainBlock && !isTreeCurrent()) {
      ImGui::Dummy(ImVec2(size.x + padding.x, size.y + padding.y));
      return;
    }
    const Ptr self = selfRef.lock();
    if (isMainBlock) {
      insertionLineAlpha = static_cast<int>(std::sin(ImGui::GetTime() * 4.0) * 64.0 + 128.0);
      // Centred with a padding each side, the tree fits the region's width.
      widthLimit = ImGui::GetContentRegionAvail().x - 2 * padding.x;
      centerBlock();
    }
    if (!floating && !isMainBlock) {
      // A block wholly outside the visible part of its canvas only holds its
      // place: a tree of thousands of blocks costs what is on screen. Its
      // size carries over until it is drawn again.
      const ImVec2 region(size.x + padding.x, size.y + padding.y);
      if (!ImGui::IsRectVisible(region)) {
        screenPos = ImGui::GetCursorScreenPos();
        screenSize = region;
        lastPlacedFrame = ImGui::GetFrameCount();
        ImGui::Dummy(region);
        return;
      }
    }
    if (floating) {
      ImGui::SetNextWindowPos(pos, 0, ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(size.x + 2 * padding.x, size.y + 2 * padding.y));
      ImGui::Begin(imguiId.c_str(), nullptr, windowFlags);
    } else {
      ImGui::BeginChild(imguiId.c_str(), ImVec2(size.x + padding.x, size.y + padding.y), false, windowFlags);
    }
    screenPos = ImGui::GetWindowPos();
    screenSize = ImGui::GetWindowSize();
    lastDrawnFrame = ImGui::GetFrameCount();
    lastPlacedFrame = lastDrawnFrame;
    // Drag copies and palette previews stand for no block of the tree.
    if (inDocumentTree && !detachedCopy && isMouseHoveringOverCurrentWindow()) mouseHoverBlock = self;
    if (isMouseHover() && isDragging() && (!parent.expired() || isMainBlock)) {
      // Over a statement that holds no children the drop goes beside it,
      // into its parent, whose insertion line shows where; canDrop and the
      // drop then ask ScriptParser::mayHold, whose first test this is.
      const Ptr owner = parent.lock();
      dragTarget = takesChildBlocks || isMainBlock || !owner ? self : owner;
    }
    const ImVec2 origin = ImGui::GetCursorPos();
    // The frame is drawn at the size the block starts the frame with.
    const ImVec2 frameMin = ImGui::GetCursorScreenPos();
    const ImVec2 frameMax(frameMin.x + size.x, frameMin.y + size.y);
    if (!isMainBlock) drawContent();
    // Agents and tests find a block of the tree by its caption and name, at
    // its frame.
    if (inDocumentTree && !detachedCopy && !isMainBlock) {
      RecordedWidgets::drawnRegion("##block", recordedLabel(), frameMin, frameMax);
    }
    const float reserve = 2 * padding.y + origin.y + static_cast<float>(shownAttributeCount) * getLineHeight() +
                          extraHeight - ImGui::GetCursorPos().y;
    if (reserve > 0) ImGui::Dummy(ImVec2(0, reserve));
    const bool searchOpens = !searchFilter.empty() && (!parent.expired() || isMainBlock) &&
                             (matchesSearchFilter() || matchesSearchFilterRecursive());
    if (!isCollapse || searchOpens) drawChilds();
    // As wide as its texts and children were this frame: the next frame's
    // frame is drawn at that width, which gives back room its texts no
    // longer take (a narrower panel, a shorter value).
    if (!isMainBlock) size.x = std::max({getDefaultSize().x, ownWidth, childrenWidth});
    drawDragDropInsertionLine();
    borderVariant = (mouseHoverBlock.get() == this || selectedBlock.get() == this) ? 1 : aiChangeBorderType();
    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    detectDragBegin(down);
    if (floating) {
      ImGui::End();
    } else {
      ImGui::EndChild();
    }
    detectDragDrop(down);
  } catch (const std::bad_alloc& error) {
    std::cerr << "bad_alloc caught: " << error.what() << std::endl;
  }
}

void Block::drawBlock() {
  if (!isMainBlock) drawContent();
}

void Block::drawContent() {
  const ImVec2 origin = ImGui::GetCursorPos();
  extraHeight = 0;
  ownWidth = 0;
  ensureTextures();
  resolveSoloNameValue();
  drawBlockBorder(origin);
  drawFaultMark(origin);
  drawBlockCaption(origin);
  if (!soloName.empty()) drawSoloName(origin);
  drawBlockIcon(origin);
  drawCollapseButton(origin);
  drawAttributes(origin);
}

void Block::drawChilds() {
  const ImVec2 start = ImGui::GetCursorPos();
  const ImVec2 padding = getPadding();
  const bool filterable = !parent.expired() || isMainBlock;
  const bool changesOnly = filterable && showOnlyChanges;
  const bool ancestorMatched = ancestorMatchesFilter;
  bool searchChildren = false;
  if (!ancestorMatchesFilter) {
    if (matchesSearchFilter()) {
      ancestorMatchesFilter = true;
    } else {
      searchChildren = !searchFilter.empty() && filterable;
    }
  }
  float height = 2 * padding.y;
  float y = start.y;
  float widest = 0;
  int drawn = 0;
  for (const Ptr& child : childs) {
    if (searchChildren && !child->matchesSearchFilterRecursive()) continue;
    if (changesOnly && !child->matchesChangeFilterRecursive()) continue;
    ImGui::SetCursorPos(ImVec2(start.x + (size.x - child->size.x) * 0.5f, y));
    // Its texts wrap within what is left once it is centred in this block.
    child->widthLimit = widthLimit - 2 * padding.x;
    child->draw(ImVec2(0, 0));
    widest = std::max(widest, child->size.x + 2 * padding.x);
    height += child->size.y + padding.y;
    y += child->size.y + padding.y;
    ++drawn;
  }
  ancestorMatchesFilter = ancestorMatched;
  childrenWidth = widest;
  // The main block has no content of its own: it is as large as its
  // children are now, so a tree that lost blocks, or took the sizes of the
  // tree before it, fits its content at once.
  size.x = std::max(isMainBlock ? getDefaultSize().x : size.x, widest);
  const float h = std::max(getDefaultSize().y, height + static_cast<float>(drawn) +
                                                   static_cast<float>(shownAttributeCount) * getLineHeight() +
                                                   extraHeight);
  if (searchChildren || isMainBlock || h > size.y) size.y = h;
}

void Block::drawBlockBorder(ImVec2 origin) {
  const std::size_t variant = static_cast<std::size_t>(std::clamp(borderVariant, 0, 3));
  const float w = size.x;
  const float h = size.y;
  const auto piece = [&](BorderPiece which) { return borderTextures[which][variant]; };
  image(piece(TopLeft), origin, ImVec2(kPiece, kPiece));
  image(piece(TopRight), ImVec2(origin.x + w - kPiece, origin.y), ImVec2(kPiece, kPiece));
  image(piece(BottomLeft), ImVec2(origin.x, origin.y + h - kPiece), ImVec2(kPiece, kPiece));
  image(piece(BottomRight), ImVec2(origin.x + w - kPiece, origin.y + h - kPiece), ImVec2(kPiece, kPiece));
  image(piece(Top), ImVec2(origin.x + kPiece, origin.y), ImVec2(w - 2 * kPiece, kPiece));
  image(piece(Bottom), ImVec2(origin.x + kPiece, origin.y + h - kPiece), ImVec2(w - 2 * kPiece, kPiece));
  image(piece(Left), ImVec2(origin.x, origin.y + kPiece), ImVec2(kPiece, h - 2 * kPiece));
  image(piece(Right), ImVec2(origin.x + w - kPiece, origin.y + kPiece), ImVec2(kPiece, h - 2 * kPiece));
  image(textureBackground, ImVec2(origin.x + kPiece, origin.y + kPiece), ImVec2(w - 2 * kPiece, h - 2 * kPiece));
}

void Block::drawFaultMark(ImVec2 origin) {
  if (!scriptFaults || detachedCopy || !canReadElement()) return;
  const ScriptFaults::Fault* fault = scriptFaults->find(xmlNode);
  if (!fault) return;
  const float s = dpiScale();
  const ImVec2 corner(ImGui::GetWindowPos().x + origin.x - ImGui::GetScrollX(),
                      ImGui::GetWindowPos().y + origin.y - ImGui::GetScrollY());
  ImGui::GetWindowDrawList()->AddRect(corner, ImVec2(corner.x + size.x, corner.y + size.y), ScriptFaults::kColour,
                                      kPiece * s, 0, 3.0f * s);
  // Over this block itself, not one of its children's.
  if (ImGui::IsWindowHovered()) {
    const std::string text = fault->saidWithAttribute();
    showTooltip(text);
  }
}

void Block::drawBlockCaption(ImVec2 origin) {
  const std::string& caption = displayCaption.empty() ? name : displayCaption;
  const float limit = kBaseSize * grownScale() - 30.0f * grownScale();
  if (!displayCaption.empty() && textWidth(caption) > limit) {
    drawWrappedCaption(origin, caption, limit);
  } else {
    drawSingleLineCaption(origin, caption);
  }
}

void Block::drawSingleLineCaption(ImVec2 origin, const std::string& caption) {
  const float tw = textWidth(caption);
  const float side = 2 * captionSideClearance();
  widenTo(tw + side);
  ImGui::SetCursorPos(ImVec2(origin.x + size.x * 0.5f - tw * 0.5f, origin.y + kCaptionTop));
  ImGui::TextUnformatted(caption.c_str(), caption.c_str() + caption.size());
  captionBottom = origin.y + kCaptionTop + ImGui::GetTextLineHeight();
}

void Block::drawWrappedCaption(ImVec2 origin, const std::string& caption, float maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words(caption);
  std::string word;
  while (words >> word) {
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (textWidth(candidate) <= maxWidth) {
      line = candidate;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  float widest = 0;
  for (const std::string& text : lines) widest = std::max(widest, textWidth(text));
  widenTo(widest + 2 * captionSideClearance());
  const float lineHeight = ImGui::GetTextLineHeight();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ImGui::SetCursorPos(ImVec2(origin.x + size.x * 0.5f - textWidth(lines[i]) * 0.5f,
                               origin.y + kCaptionTop + static_cast<float>(i) * lineHeight));
    ImGui::TextUnformatted(lines[i].c_str(), lines[i].c_str() + lines[i].size());
  }
  captionBottom = origin.y + kCaptionTop + static_cast<float>(lines.size()) * lineHeight;
}

bool Block::isAttributeShownOnBlock(const std::string& attributeName) const {
  if (attributeName == "id" || attributeName == "guid" || attributeName == "guidId" || attributeName == "isCollapse") {
    return false;
  }
  return showAttributes || attributesOnBlock.count(attributeName) > 0;
}

void Block::resolveSoloNameValue() {
  soloName.clear();
  if (!canReadElement()) return;
  int shown = 0;
  for (const pugi::xml_attribute attribute : xmlNode.attributes()) {
    if (!isAttributeShownOnBlock(attribute.name())) continue;
    ++shown;
    if (std::string_view(attribute.name()) == "name") soloName = attribute.value();
  }
  if (shown != 1) soloName.clear();
}

void Block::drawSoloName(ImVec2 origin) {
  const float s = dpiScale();
  const float side = 30.0f * grownScale();
  const float lineHeight = ImGui::GetTextLineHeight();
  const float top = captionBottom + 4 * s;
  const std::vector<std::string_view> lines = wrappedLines(soloName, textRoom(side));
  float widest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float tw = textWidth(lines[i]);
    ImGui::SetCursorPos(ImVec2(origin.x + size.x * 0.5f - tw * 0.5f, top + static_cast<float>(i) * lineHeight));
    coloredText(kYellow, lines[i]);
    widest = std::max(widest, tw);
  }
  const float grown = 4 * s + static_cast<float>(lines.size()) * lineHeight;
  captionBottom += grown;
  extraHeight += grown;
  widenTo(widest + side);
}

void Block::drawBlockIcon(ImVec2 origin) {
  if (iconName.empty() || !UIUtils::blockIconGroupReady()) return;
  void* texture = UIUtils::loadIconTexture(iconName, iconTexture, "BlockIcons", 0);
  if (!texture) return;
  if (iconSize.x == 0) {
    if (const Ogre::TexturePtr loaded = Ogre::TextureManager::getSingleton().getByName(iconName, "BlockIcons")) {
      iconSize = ImVec2(static_cast<float>(loaded->getWidth()), static_cast<float>(loaded->getHeight()));
    }
  }
  // A texture still loading reports no size: the icons' own size stands in,
  // so the block does not grow under the user once it has loaded.
  const ImVec2 side = iconSize.x > 0 ? iconSize : ImVec2(kIconSide, kIconSide);
  const float s = dpiScale();
  // Whole pixels: blocks keep whole-pixel heights, so the tree's layout and
  // its scrolling land on exact rows (and the picture stays crisp).
  const ImVec2 drawn(std::round(side.x * s * 1.2f), std::round(side.y * s * 1.2f));
  const float gap = std::round(14 * s);
  image(texture, ImVec2(origin.x + size.x * 0.5f - drawn.x * 0.5f, captionBottom + gap), drawn);
  extraHeight += drawn.y + gap;
}

void Block::drawCollapseButton(ImVec2 origin) {
  if (childs.empty()) return;
  const float s = dpiScale();
  const float b = 20 * s;
  const float m = 6 * s;
  ImGui::SetCursorPos(ImVec2(origin.x + size.x - b - m, origin.y + m));
  const bool clicked =
      RecordedWidgets::invisibleButton("collapseButton", ImVec2(b, b), ImGuiButtonFlags_MouseButtonLeft);
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 corner = ImGui::GetItemRectMin();
  if (clicked && canReadElement()) {
    isCollapse = !isCollapse;
    ZrvSourceFiles::getInstance()->setAttribute(xmlNode, "isCollapse", isCollapse);
    if (mainBlock) mainBlock->recalcSize();
  }
  const ImVec2 c(corner.x + b / 2, corner.y + b / 2);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddCircleFilled(c, b / 2, hovered ? 0xFFEBEBEB : 0xFFCDCDCD, 24);
  list->AddCircle(c, b / 2, 0xFF6E6E6E, 24, s);
  list->AddLine(ImVec2(c.x - b / 4, c.y), ImVec2(c.x + b / 4, c.y), 0xFF282828, 2 * s);
  if (isCollapse) list->AddLine(ImVec2(c.x, c.y - b / 4), ImVec2(c.x, c.y + b / 4), 0xFF282828, 2 * s);
}

void Block::drawAttributes(ImVec2 origin) {
  shownAttributeCount = 0;
  const float lineHeight = getLineHeight();
  const ImVec2 padding = getPadding();
  if (soloName.empty() && canReadElement()) {
    for (const pugi::xml_attribute attribute : xmlNode.attributes()) {
      const std::string attributeName = attribute.name();
      if (!isAttributeShownOnBlock(attributeName)) continue;
      const std::string value = attribute.value();
      const bool cut = value.size() > kValueLimit;
      const std::string shown = shownAttributeValue(value);
      const float row = origin.y + kCaptionTop + lineHeight + extraHeight +
                        static_cast<float>(shownAttributeCount) * lineHeight;
      ImGui::SetCursorPos(ImVec2(origin.x + padding.x, row));
      coloredText(kCyan, attributeName);
      ImGui::SameLine();
      coloredText(kWhite, "=");
      ImGui::SameLine();
      // The value wraps under itself, one row a line, within the room the
      // line's width rule leaves it.
      const float valueX = ImGui::GetCursorPosX();
      const float around = textWidth(attributeName) + 10 + 3 * padding.x;
      const std::vector<std::string_view> lines = wrappedLines(shown, textRoom(around));
      float widest = 0;
      bool hovered = false;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) ImGui::SetCursorPos(ImVec2(valueX, row + static_cast<float>(i) * lineHeight));
        coloredText(kYellow, lines[i]);
        hovered = hovered || ImGui::IsItemHovered();
        widest = std::max(widest, textWidth(lines[i]));
      }
      if (cut && hovered) showTooltip(value);
      extraHeight += static_cast<float>(lines.size() - 1) * lineHeight;
      widenTo(around + widest);
      ++shownAttributeCount;
    }
  }
  size.y = std::max(getDefaultSize().y, kCaptionTop + lineHeight + extraHeight +
                                            static_cast<float>(shownAttributeCount) * lineHeight);
}

float Block::textRoom(float around) const {
  return std::max(kMinTextRoom * grownScale(), widthLimit - around);
}

void Block::widenTo(float width) {
  ownWidth = std::max(ownWidth, width);
  size.x = std::max(size.x, width);
}

std::string Block::recordedLabel() const {
  std::string label = displayCaption.empty() ? name : displayCaption;
  const char* elementName = canReadElement() ? xmlNode.attribute("name").value() : "";
  if (*elementName) label.append(" ").append(elementName);
  return label;
}

std::string Block::shownAttributeValue(const std::string& value) {
  return value.size() > kValueLimit ? cutUtf8(value, kValueLimit) + "..." : value;
}

bool Block::isMouseHover() const { return mouseHoverBlock.get() == this; }

bool Block::isMouseHoveringOverCurrentWindow() const {
  if (floating) return false;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  return mouse.x >= screenPos.x && mouse.y >= screenPos.y && mouse.x <= screenPos.x + screenSize.x &&
         mouse.y <= screenPos.y + screenSize.y;
}

bool Block::wasDrawnThisFrame() const { return lastDrawnFrame == ImGui::GetFrameCount(); }

bool Block::wasDrawnLately() const { return lastDrawnFrame >= ImGui::GetFrameCount() - 1; }

bool Block::wasPlacedThisFrame() const { return lastPlacedFrame == ImGui::GetFrameCount(); }

Block::Ptr Block::findBlockAtPosition(ImVec2 point) {
  if (!isMainBlock) {
    const bool inside = point.x >= screenPos.x && point.y >= screenPos.y && point.x <= screenPos.x + screenSize.x &&
                        point.y <= screenPos.y + screenSize.y;
    if (!inside) return nullptr;
  }
  for (const Ptr& child : childs) {
    if (Ptr found = child->findBlockAtPosition(point)) return found;
  }
  return isMainBlock ? nullptr : selfRef.lock();
}

void Block::centerBlock() const {
  const float room = ImGui::GetContentRegionAvail().x - size.x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, room * 0.5f));
}

}  // namespace Zorvane3D
