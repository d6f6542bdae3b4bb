#pragma once

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Texture;
}

namespace Zorvane3D {

class MyHttpClient;
struct HttpRequestData;

// One cell of a thumbnail grid: a picture the owner made (`texture`), the
// address of one for the grid to download (`imageUrl`), a picture file for
// the grid to read when the cell first shows (`imagePath`), or none.
struct ThumbnailItem {
  std::string id;  // unique within one grid
  std::string name;
  std::string imageUrl;
  std::shared_ptr<Ogre::Texture> texture;
  std::string imagePath;
};

// Per-item linear fade-in timers on a clock that tests can replace.
class FadeHelper {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct FadeState {
    std::chrono::steady_clock::time_point startTime;
    float alpha = 0.0f;
  };

  explicit FadeHelper(float duration, Clock clock = std::chrono::steady_clock::now);

  void startFade(const std::string& id);
  // The alpha now, stored; 1 for an id that has no fade.
  float updateAlpha(const std::string& id);
  float getAlpha(const std::string& id) const;
  bool isFadeComplete(const std::string& id) const;
  bool isTracked(const std::string& id) const;
  void removeItem(const std::string& id);
  void clear() { states.clear(); }

 private:
  std::map<std::string, FadeState> states;
  float fadeDuration;
  Clock clock;
};

// Pictures with their names as a grid of clickable cells inside the current
// ImGui window, one of them selected. Only the rows on screen are submitted;
// a visible cell's picture is downloaded once (at most kMaxInFlight at a
// time), refused unread when larger than kMaxPictureSize a side, faded in,
// and its texture released when its item goes or the grid does. Each grid
// names its textures with a prefix of its own. Main thread only; completions
// that arrive after the grid is gone do nothing.
class ThumbnailGrid {
 public:
  static constexpr int kMaxInFlight = 8;
  static constexpr int kMaxPictureSize = 4096;

  struct Config {
    float thumbnailWidth = 160.0f;
    float thumbnailHeight = 90.0f;
    float spacing = 10.0f;
    int columns = 0;  // 0: as many as fit
    float dpiScale = 1.0f;
    bool autoLoadImages = true;
    bool notifyOnDoubleClick = true;
    float mobileFontScale = 0.75f;
    float fontScale = 1.0f;
  };

  struct ImageData {
    std::string textureName;  // empty until a picture was made
    bool loading = false;
    bool failed = false;
  };

  explicit ThumbnailGrid(std::shared_ptr<MyHttpClient> httpClient, FadeHelper::Clock clock = {});
  ~ThumbnailGrid();
  ThumbnailGrid(const ThumbnailGrid&) = delete;
  ThumbnailGrid& operator=(const ThumbnailGrid&) = delete;

  void setItems(const std::vector<ThumbnailItem>& newItems);
  const std::vector<ThumbnailItem>& getItems() const { return items; }
  // Draws the grid; false when there is nothing to draw.
  bool render(float width, float height);
  void setOnItemSelected(std::function<void(const std::string&)> callback) { onItemSelected = std::move(callback); }
  void setSelectedItemId(const std::string& id) { selectedItemId = id; }
  std::string getSelectedItemId() const { return selectedItemId; }

  void createPlaceholderTexture();
  const std::string& getPlaceholderTextureName() const { return placeholderTextureName; }
  // Removes every texture the grid made and forgets its pictures and fades.
  void releaseTextures();
  void loadImage(const ThumbnailItem& item);

  // Whether the click reported this frame is the second of a double click:
  // buttons report on release, often frames after the press that ImGui
  // counted as the double click.
  static bool isDoubleClick();

  std::string truncateText(const std::string& text, float maxWidth) const;
  bool isItemVisible(const ImVec2& itemMin, const ImVec2& itemMax, const ImVec2& visibleMin,
                     const ImVec2& visibleMax) const;
  float scaledSize(float v) const;
  ImVec2 scaledSize(float w, float h) const;

  // What the grid holds of an item's picture; null when nothing.
  const ImageData* imageData(const std::string& id) const;
  int requestsInFlight() const { return inFlight; }
  int getColumns() const { return cachedColumns; }
  ImVec2 getCellSize() const { return ImVec2(cachedCellWidth, cachedCellHeight); }
  const std::string& getTexturePrefix() const { return texturePrefix; }
  const FadeHelper& getFade() const { return fade; }

  Config config;

 private:
  void drawCell(int index, float cellWidth, float cellHeight);
  void onDownloaded(const std::string& id, const std::shared_ptr<HttpRequestData>& result);
  void readPicture(const ThumbnailItem& item);
  // Makes the entry's texture from encoded bytes: refused unread when too
  // large, else decoded; a failure marks the entry failed.
  void makePicture(const std::string& id, const std::vector<std::uint8_t>& bytes, ImageData& image);
  void click(const std::string& id);
  static void removeTexture(const std::string& name);

  std::vector<ThumbnailItem> items;
  std::string selectedItemId;
  std::shared_ptr<MyHttpClient> httpClient;
  std::map<std::string, ImageData> images;
  std::string placeholderTextureName;
  FadeHelper fade;
  float cachedCellWidth = 0.0f;
  float cachedCellHeight = 0.0f;
  int cachedColumns = 0;
  float cachedAvailWidth = 0.0f;
  std::function<void(const std::string&)> onItemSelected;
  // "ThumbnailGrid<n>_": two grids showing the same id keep their own pictures.
  std::string texturePrefix;
  int inFlight = 0;
  // Bumped when the items or pictures are replaced: a callback that does so
  // ends the frame's drawing, whose cells it invalidated.
  unsigned generation = 0;
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
