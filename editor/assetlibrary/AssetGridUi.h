#pragma once

#include <OgrePrerequisites.h>
#include <imgui.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvane3D {

class AssetCatalog;
class Zorvane3DEngine;

// Stateless helpers that every asset grid shares: how many columns fit,
// shortened and wrapped labels, the search filter, the storage line and the
// colour swatch. The drawing ones run inside the current ImGui window.
class AssetGridUi {
 public:
  AssetGridUi() = delete;

  // Columns of cells that fit the available width, at least 1.
  static int computeColumns(float cellSize, float cellPadding, float cellSpacing);
  // The label, or its first maxLength - 2 bytes and "..". A UTF-8 character
  // is never split, so the result may be a byte or more shorter.
  static std::string truncatedLabel(const std::string& label, std::size_t maxLength);
  // The signed-in user's storage use of the catalogue: always at 80 % of
  // the quota and above, below that only with the "showStorageUsage" setting.
  static void drawStorageBar(const AssetCatalog& catalog, float barHeight);
  // The ImGui texture id of an OGRE texture: its resource handle.
  static ImTextureID textureId(const Ogre::TexturePtr& texture);
  // A grid cell's picture as an image button: the whole texture over a
  // clear background, yellow while hovered or pressed. True when clicked.
  static bool drawImageCell(const char* id, const Ogre::TexturePtr& texture, const ImVec2& size);
  // True in the frame the swatch was clicked. Black unless the engine is
  // given and the text is "0x" and six hexadecimal digits.
  static bool drawColorSwatch(Zorvane3DEngine* engine, const std::string& colorText, float size);
  // The items containing the query, ASCII letters compared without case.
  static std::vector<std::string> filterBySearch(const std::vector<std::string>& items, const std::string& query);
  // A chosen-file row: "<label>: <name>", greyed "(none)" without a file.
  static void drawFileRow(const std::string& label, const std::string& name);
  // What is said of a chosen file under its row, wrapped within `width`:
  // why it is refused (in red), or a note (greyed). Nothing when empty.
  enum class Remark { Refusal, Note };
  static void drawFileRemark(const std::string& text, Remark kind, float width);
  // The label in up to maxLines centred lines, words kept whole; the last
  // line ends in ".." when the text does not fit.
  static void drawWrappedLabel(const std::string& label, float maxWidth, int maxLines);
};

}  // namespace Zorvane3D
