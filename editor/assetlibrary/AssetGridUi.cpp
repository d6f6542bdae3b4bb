/*
 * Works out grid layout and shortened text and draws the widgets the asset grids share, keeping no
 * state between calls. Whatever measures or draws takes its font, style and cursor from the
 * current ImGui window, so it must run between Begin and End. Colours and wrap positions are
 * popped in the function that pushed them, which leaves the caller's stacks as they were. Plain
 * shortening counts bytes while wrapping measures pixels, and both cut only between UTF-8
 * characters.
 */
#include "editor/assetlibrary/AssetGridUi.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/shell/EditorSettings.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/account/AuthenticationManager.h"

#include <OgreTexture.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Zorvane3D {

namespace {

const char* const kEllipsis = "..";

// UTF-8 continuation bytes start with the bits 10: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3
// gives 0xC0.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of at most `length` bytes that ends on a character
// boundary.
std::size_t characterBoundaryAtMost(const std::string& text, std::size_t length) {
  // Keeps text[length] below inside the string. That is the first byte to be cut off; if it
  // continues a character, the cut moves left to the character's lead byte.
  if (length >= text.size()) return text.size();
  while (length > 0 && isContinuationByte(text[length])) --length;
  return length;
}

// Drops the last UTF-8 character.
void popCharacter(std::string& text) {
  while (!text.empty() && isContinuationByte(text.back())) text.pop_back();
  // The loop has removed the trailing continuation bytes, so this takes the lead byte, or a plain
  // ASCII character.
  if (!text.empty()) text.pop_back();
}

// ASCII letters only, whatever the locale: other bytes compare as they are.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

float textWidth(const std::string& text) { return ImGui::CalcTextSize(text.c_str(), nullptr, false).x; }

std::string formatted(const char* format, double first, double second = 0) {
  char buffer[128];
  // Output beyond 127 bytes is cut off, and a format with a single placeholder ignores the second
  // value.
  std::snprintf(buffer, sizeof buffer, format, first, second);
  return buffer;
}

}  // namespace

int AssetGridUi::computeColumns(float cellSize, float cellPadding, float cellSpacing) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float available = ImGui::GetContentRegionAvail().x - style.ScrollbarSize;
  const float cell = cellSize + 2.0f * (cellPadding + style.FramePadding.x + cellSpacing);
  // The cast drops a partial column. A region narrower than the scroll bar gives a negative
  // quotient, which ends up as 1 like zero does.
  const int columns = static_cast<int>(available / cell);
  return columns > 0 ? columns : 1;
}

std::string AssetGridUi::truncatedLabel(const std::string& label, std::size_t maxLength) {
  if (label.size() <= maxLength) return label;
  // The dots count towards the limit. The test keeps the unsigned subtraction from wrapping for a
  // limit of 0 or 1, where only the dots remain.
  const std::size_t keep = maxLength >= 2 ? maxLength - 2 : 0;
  return label.substr(0, characterBoundaryAtMost(label, keep)) + kEllipsis;
}

void AssetGridUi::drawStorageBar(const AssetCatalog& catalog, float barHeight) {
  if (!AuthenticationManager::getInstance().isAuthenticated() || !catalog.hasStorageInfo) return;
  const bool showUsage = EditorSettings::getInstance().getBool("showStorageUsage", false);
  if (catalog.storageUnlimited) {
    if (showUsage) {
      ImGui::TextUnformatted(formatted("Total storage used: %.1f MB (unlimited)", catalog.storageUsedMb).c_str());
    }
    // Unlimited storage has no fraction to draw, so it leaves before the quota is looked at.
    return;
  }
  // Also protects the division below from a zero quota.
  if (catalog.storageQuotaMb <= 0.0f) return;
  const float fraction = catalog.storageUsedMb / catalog.storageQuotaMb;
  ImVec4 colour(0.2f, 0.7f, 0.3f, 1.0f);
  float drawn = fraction;
  if (fraction >= 1.0f) {
    colour = ImVec4(0.85f, 0.2f, 0.2f, 1.0f);
    // Only the bar and its percentage stop at full; the text keeps the real figures. 12 MB of 10
    // MB is a fraction of 1.2, drawn as 100%.
    drawn = 1.0f;
  } else if (fraction >= 0.8f) {
    colour = ImVec4(0.9f, 0.6f, 0.1f, 1.0f);
  } else {
    if (!showUsage) return;
    if (fraction <= 0.0f) drawn = 0.0f;
  }
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(
      formatted("Total storage used: %.1f MB of %.0f MB", catalog.storageUsedMb, catalog.storageQuotaMb).c_str());
  ImGui::PopStyleColor();
  // ImGui fills progress bars with the histogram colour, so this is what tints the bar.
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colour);
  ImGui::ProgressBar(drawn, ImVec2(-1.0f, barHeight), formatted("%.0f%%", drawn * 100.0).c_str());
  ImGui::PopStyleColor();
}

ImTextureID AssetGridUi::textureId(const Ogre::TexturePtr& texture) {
  // The id is a bare number that holds no reference: the caller must keep the texture alive until
  // the frame has been rendered. A null texture must not be passed.
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle()));
}

bool AssetGridUi::drawImageCell(const char* id, const Ogre::TexturePtr& texture, const ImVec2& size) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1.0f, 1.0f, 1.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.8f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.8f, 0.2f, 1.0f));
  const bool clicked = RecordedWidgets::imageButton(id, textureId(texture), size, ImVec2(0, 0), ImVec2(1, 1),
                                                    ImVec4(0, 0, 0, 0), ImVec4(1, 1, 1, 1));
  ImGui::PopStyleColor(3);
  return clicked;
}

bool AssetGridUi::drawColorSwatch(Zorvane3DEngine* engine, const std::string& colorText, float size) {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  if (engine) MaterialManager::getStrColorRGB(colorText, red, green, blue);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(red, green, blue, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.8f, 0.2f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.8f, 0.2f, 1.0f));
  // ImGui hides a label from "##" on but still derives the id from it, so several swatches in one
  // window need a different PushID around each. The padding is added as an ImGui image button adds
  // it round its picture.
  const bool clicked = RecordedWidgets::button(
      "##ColorSwatch", ImVec2(size + 2.0f * style.FramePadding.x, size + 2.0f * style.FramePadding.y));
  ImGui::PopStyleColor(3);
  return clicked;
}

std::vector<std::string> AssetGridUi::filterBySearch(const std::vector<std::string>& items, const std::string& query) {
  if (query.empty()) return items;
  std::string needle = query;
  // Lowered once here, because the comparison below folds only the item's letter.
  for (char& c : needle) c = asciiLower(c);
  std::vector<std::string> matches;
  // Compared in place: no lower-cased copy of every item.
  const auto sameLetter = [](char fromItem, char fromNeedle) { return asciiLower(fromItem) == fromNeedle; };
  for (const std::string& item : items) {
    if (item.size() < needle.size()) continue;
    if (std::search(item.begin(), item.end(), needle.begin(), needle.end(), sameLetter) != item.end()) {
      matches.push_back(item);
    }
  }
  return matches;
}

void AssetGridUi::drawWrappedLabel(const std::string& label, float maxWidth, int maxLines) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < label.size();) {
    const std::size_t space = label.find(' ', start);
    const std::size_t end = space == std::string::npos ? label.size() : space;
    // Leading, trailing and repeated spaces give empty pieces, which are skipped, so words are
    // later joined by one space.
    if (end > start) words.push_back(label.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty()) return;

  std::vector<std::string> lines;
  std::string current = words.front();
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string joined = current + " " + words[i];
    // A line's first word is accepted unmeasured, so a word wider than maxWidth gets a line of its
    // own instead of being split.
    if (textWidth(joined) <= maxWidth) {
      current = joined;
    } else {
      lines.push_back(std::move(current));
      current = words[i];
    }
  }
  lines.push_back(std::move(current));

  // At least one line is kept, so lines.back() below is valid even for a limit of zero or less.
  const auto limit = static_cast<std::size_t>(std::max(maxLines, 1));
  if (lines.size() > limit) {
    lines.resize(limit);
    std::string& last = lines.back();
    while (!last.empty() && textWidth(last + kEllipsis) > maxWidth) popCharacter(last);
    last += kEllipsis;
  }

  const float startX = ImGui::GetCursorPosX();
  for (const std::string& line : lines) {
    const float offset = (maxWidth - textWidth(line)) * 0.5f;
    // A line wider than maxWidth has a negative offset and stays at the cursor instead of starting
    // left of the cell.
    if (offset > 0.0f) ImGui::SetCursorPosX(startX + offset);
    ImGui::TextUnformatted(line.c_str());
  }
}

void AssetGridUi::drawFileRow(const std::string& label, const std::string& name) {
  if (name.empty()) {
    ImGui::TextDisabled("%s: (none)", label.c_str());
  } else {
    // Names are passed as arguments, never as the format, so a percent sign in a file name is
    // drawn as it is.
    ImGui::Text("%s: %s", label.c_str(), name.c_str());
  }
}

void AssetGridUi::drawFileRemark(const std::string& text, Remark kind, float width) {
  if (text.empty()) return;
  const ImVec4 refusal(0.95f, 0.42f, 0.38f, 1.0f);
  // ImGui takes the wrap position as an x within the window, not as a width, hence the cursor's x
  // is added.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::PushStyleColor(ImGuiCol_Text,
                        kind == Remark::Refusal ? refusal : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

}  // namespace Zorvane3D
