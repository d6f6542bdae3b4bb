/*
 * Draws items as a table of clickable pictures with their names, and turns picture files and
 * downloads into OGRE textures. While rendering, each cell looks for its picture, reading a file
 * at once or starting a download whose reply arrives later; both end in the same decoding step,
 * and later frames find the texture by name and fade it in. The picture state is kept by item id,
 * apart from the items, so it can outlive a change of the list. A generation counter rises
 * whenever items or textures are replaced, which lets drawing notice that a click callback did so.
 * Nothing is locked, so replies have to arrive on the drawing thread.
 */
#include "engine/engineui/ThumbnailGrid.h"

#include "engine/engineui/ClippedTableCells.h"
#include "engine/engineui/MobileInput.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreDataStream.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>

namespace Zorvane3D {

namespace {

// Each call takes a new number, giving "ThumbnailGrid1_", then "ThumbnailGrid2_", so that several
// grids can keep pictures of equal item ids in OGRE's one default group.
std::string nextTexturePrefix() {
  static std::atomic<unsigned> count{0};
  return "ThumbnailGrid" + std::to_string(++count) + "_";
}

// Null when the name is empty, no such texture exists or OGRE's texture manager is not there, so
// callers can ask at any time.
Ogre::TexturePtr findTexture(const std::string& name) {
  Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
  if (!textures || name.empty()) return {};
  return textures->getByName(name, Ogre::RGN_DEFAULT);
}

// Passes OGRE's numeric handle through ImGui's texture id. It holds no reference, so the texture
// must stay registered until the frame is rendered. `texture` must not be null.
ImTextureID handleOf(const Ogre::TexturePtr& texture) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle()));
}

}  // namespace

FadeHelper::FadeHelper(float duration, Clock clock) : fadeDuration(duration), clock(std::move(clock)) {}

// Starting an id that is already tracked begins its fade again from 0.
void FadeHelper::startFade(const std::string& id) { states[id] = FadeState{clock(), 0.0f}; }

// Alpha is the share of the duration that has passed: with a duration of 1 second, 0.25 after 250
// ms and 1 from 1 second on. A clock that reads earlier than the start gives 0. Ids that are not
// tracked are fully visible.
float FadeHelper::updateAlpha(const std::string& id) {
  const auto found = states.find(id);
  if (found == states.end()) return 1.0f;
  const float elapsed = std::chrono::duration<float>(clock() - found->second.startTime).count();
  found->second.alpha = fadeDuration > elapsed ? std::max(0.0f, elapsed) / fadeDuration : 1.0f;
  return found->second.alpha;
}

// Returns what the last updateAlpha stored and does not look at the clock, so a fade advances only
// while its item is drawn.
float FadeHelper::getAlpha(const std::string& id) const {
  const auto found = states.find(id);
  return found == states.end() ? 1.0f : found->second.alpha;
}

bool FadeHelper::isFadeComplete(const std::string& id) const { return getAlpha(id) >= 1.0f; }

// Tells a finished fade from one that was never started, as getAlpha gives 1 for both.
bool FadeHelper::isTracked(const std::string& id) const { return states.count(id) > 0; }

void FadeHelper::removeItem(const std::string& id) { states.erase(id); }

// An empty `clock` means the steady clock; passing one lets the caller control the fade's time.
// Without a client the grid still works but downloads nothing.
ThumbnailGrid::ThumbnailGrid(std::shared_ptr<MyHttpClient> client, FadeHelper::Clock clock)
    : httpClient(std::move(client)),
      fade(1.0f, clock ? std::move(clock) : FadeHelper::Clock(std::chrono::steady_clock::now)),
      texturePrefix(nextTexturePrefix()) {
  createPlaceholderTexture();
}

ThumbnailGrid::~ThumbnailGrid() { releaseTextures(); }

void ThumbnailGrid::removeTexture(const std::string& name) {
  try {
    if (const Ogre::TexturePtr texture = findTexture(name)) Ogre::TextureManager::getSingleton().remove(texture);
  } catch (const std::exception&) {
    // A texture OGRE cannot remove stays registered; the others still go.
  }
}

void ThumbnailGrid::createPlaceholderTexture() {
  Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
  if (!textures) return;
  try {
    // Drops the prefix's trailing underscore: "ThumbnailGrid1_" gives "ThumbnailGrid1Placeholder".
    // Item textures keep the underscore, so no item id can produce this name.
    const std::string name = texturePrefix.substr(0, texturePrefix.size() - 1) + "Placeholder";
    removeTexture(name);
    const Ogre::TexturePtr texture =
        textures->createManual(name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 1, 1, 1, 0, Ogre::PF_X8B8G8R8);
    // Stored before the pixel is written, so that releaseTextures still finds and removes the
    // texture if locking the buffer throws.
    placeholderTextureName = name;
    const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
    // The texture is a single pixel of 32 bits, so one integer fills it.
    auto* pixel = static_cast<std::uint32_t*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
    *pixel = 0;
    buffer->unlock();
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ThumbnailGrid: failed to create the placeholder: ") + error.what());
  }
}

// Forgets the pictures but keeps the items, so a later render loads them again. When OGRE's
// managers are already gone there is nothing left to remove.
void ThumbnailGrid::releaseTextures() {
  if (!Ogre::TextureManager::getSingletonPtr() || !Ogre::ResourceGroupManager::getSingletonPtr()) return;
  for (const auto& [id, image] : images) removeTexture(image.textureName);
  // Makes a drawing pass that is under way stop after the current cell.
  ++generation;
  images.clear();
  fade.clear();
  if (!placeholderTextureName.empty()) removeTexture(placeholderTextureName);
  placeholderTextureName.clear();
}

// With the same ids in the same order only the items' other data changes, and selection and
// pictures stay. Otherwise the selection is cleared, even if the selected id is still present, and
// pictures are dropped only for ids that are gone.
void ThumbnailGrid::setItems(const std::vector<ThumbnailItem>& newItems) {
  const bool sameIds = newItems.size() == items.size() &&
                       std::equal(newItems.begin(), newItems.end(), items.begin(),
                                  [](const ThumbnailItem& a, const ThumbnailItem& b) { return a.id == b.id; });
  // Raised even for equal ids, because `items` is replaced and a pass that is drawing it has to
  // stop.
  ++generation;
  if (sameIds) {
    items = newItems;
    return;
  }
  std::set<std::string> kept;
  for (const ThumbnailItem& item : newItems) kept.insert(item.id);
  for (auto entry = images.begin(); entry != images.end();) {
    if (kept.count(entry->first)) {
      ++entry;
      continue;
    }
    removeTexture(entry->second.textureName);
    fade.removeItem(entry->first);
    // erase returns the next entry, so the iterator is advanced by hand only for entries that are
    // kept.
    entry = images.erase(entry);
  }
  selectedItemId.clear();
  items = newItems;
}

// Only enlarges: 100 becomes 150 at a scale of 1.5 but stays 100 at 0.8.
float ThumbnailGrid::scaledSize(float v) const { return config.dpiScale > 1.0f ? v * config.dpiScale : v; }

ImVec2 ThumbnailGrid::scaledSize(float w, float h) const { return ImVec2(scaledSize(w), scaledSize(h)); }

// Compares heights only, so a cell outside to the left or right still counts as visible, as does
// one that just touches an edge.
bool ThumbnailGrid::isItemVisible(const ImVec2& itemMin, const ImVec2& itemMax, const ImVec2& visibleMin,
                                  const ImVec2& visibleMax) const {
  return itemMax.y >= visibleMin.y && visibleMax.y >= itemMin.y;
}

// Finds the longest beginning that fits together with "..." by a binary search over the possible
// cuts. If not even one character fits, the result is "..." alone.
std::string ThumbnailGrid::truncateText(const std::string& text, float maxWidth) const {
  if (ImGui::CalcTextSize(text.c_str()).x <= maxWidth) return text;
  const float room = maxWidth - ImGui::CalcTextSize("...").x;
  // Cuts only where a character starts, so the label stays valid UTF-8.
  std::vector<std::size_t> cuts{0};
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For "Größe", which is 7 bytes
  // long, the cuts are 0, 1, 2, 4, 6 and 7.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  cuts.push_back(text.size());
  std::size_t low = 0;
  std::size_t high = cuts.size() - 1;
  while (low < high) {
    // Rounded up so that the search always moves on: with low 0 and high 1, rounding down would
    // test 0 again and never end.
    const std::size_t mid = (low + high + 1) / 2;
    const char* begin = text.c_str();
    if (ImGui::CalcTextSize(begin, begin + cuts[mid]).x <= room) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  if (cuts[low] >= text.size()) return text;
  return text.substr(0, cuts[low]) + "...";
}

// Null until a picture has been asked for. The pointer is good until setItems or releaseTextures
// drops the entry.
const ThumbnailGrid::ImageData* ThumbnailGrid::imageData(const std::string& id) const {
  const auto found = images.find(id);
  return found == images.end() ? nullptr : &found->second;
}

bool ThumbnailGrid::render(float width, float /*height*/) {
  if (items.empty()) return false;
  const float mobileFactor = MobileInput::isMobileMode() ? 0.65f : 1.0f;
  const float pictureWidth = scaledSize(config.thumbnailWidth * mobileFactor);
  const float pictureHeight = scaledSize(config.thumbnailHeight * mobileFactor);
  const float pad = scaledSize(config.spacing);
  // Unless the configuration fixes it, the number of columns follows from the width: 500 wide with
  // padding 10 and pictures of 100 gives (500 - 20) / 120 = 4. The lower bound of 1 covers widths
  // too small for a single picture.
  const int columns = config.columns != 0
                          ? config.columns
                          : std::max(1, static_cast<int>((width - 2.0f * pad) / (pictureWidth + 2.0f * pad)));

  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(pad, pad));
  if (!ImGui::BeginTable("ThumbnailGrid", columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings)) {
    ImGui::PopStyleVar();
    return false;
  }
  const float avail = ImGui::GetContentRegionAvail().x;
  // Cell sizes are kept until the column count changes or the width moves by more than 50 pixels,
  // so small changes do not resize every picture. For 400 pixels, 4 columns and padding 10, a cell
  // is 400 / 4 - 20 = 80 wide, and a 100 by 60 picture becomes 80 by 48.
  if (!(cachedCellWidth > 0.0f && cachedColumns == columns && std::fabs(avail - cachedAvailWidth) <= 50.0f)) {
    cachedCellWidth = std::floor(avail / static_cast<float>(columns) - 2.0f * pad);
    cachedCellHeight = std::floor(pictureHeight * cachedCellWidth / pictureWidth);
    cachedColumns = columns;
    cachedAvailWidth = avail;
  }

  const unsigned drawing = generation;
  // The item count is taken before drawing, so it is out of date once a callback replaces the
  // items. The cell function then answers false, and indexing a shorter list is avoided.
  drawClippedTableCells(static_cast<int>(items.size()), columns, [&](int index) {
    drawCell(index, cachedCellWidth, cachedCellHeight);
    return generation == drawing;
  });
  ImGui::EndTable();
  ImGui::PopStyleVar();
  return true;
}

// The selection is set first, so the callback already sees it. When double clicks are reported,
// the second click calls the callback twice, and it is tested again because the first call may
// have cleared it.
void ThumbnailGrid::click(const std::string& id) {
  selectedItemId = id;
  // The callback may replace the items: it gets its own copy of the id.
  const std::string clicked = id;
  if (onItemSelected) onItemSelected(clicked);
  if (config.notifyOnDoubleClick && isDoubleClick() && onItemSelected) onItemSelected(clicked);
}

// ImGui flags a double click in the frame of the press, while its buttons report a click on
// release. The second condition recognises that release by the count of 2 from its press.
bool ThumbnailGrid::isDoubleClick() {
  if (!ImGui::GetCurrentContext()) return false;
  const ImGuiIO& io = ImGui::GetIO();
  return io.MouseDoubleClicked[0] || (io.MouseReleased[0] && io.MouseClickedLastCount[0] == 2);
}

// Nothing returns early from here, even when a click replaces the items, so each ImGui push meets
// its pop. The rest of the cell is then finished from the copy.
void ThumbnailGrid::drawCell(int index, float cellWidth, float cellHeight) {
  // A copy: the click callback may replace the items.
  const ThumbnailItem item = items[static_cast<std::size_t>(index)];
  const bool selected = item.id == selectedItemId;
  ImGui::PushID(item.id.c_str());

  Ogre::TexturePtr texture;
  float alpha = 1.0f;
  // The item's own texture wins and is shown without a fade. Next comes the file, which is read on
  // the first draw. If that fails, the entry is marked as failed, and loadImage then does not turn
  // to the URL.
  if (item.texture) {
    texture = findTexture(item.texture->getName());
  } else if (!item.imageUrl.empty() || !item.imagePath.empty()) {
    if (!item.imagePath.empty()) readPicture(item);
    const auto found = images.find(item.id);
    if (found != images.end() && !found->second.textureName.empty()) {
      texture = findTexture(found->second.textureName);
      if (!fade.isTracked(item.id)) fade.startFade(item.id);
      alpha = fade.updateAlpha(item.id);
    }
  }

  // Without frame padding the image button is exactly as large as the cell, just like the
  // invisible button used when there is no picture.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
  const ImVec4 clear(0, 0, 0, 0);
  for (const ImGuiCol colour : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_FrameBg,
                                ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive}) {
    ImGui::PushStyleColor(colour, clear);
  }
  const ImVec2 size(cellWidth, cellHeight);
  const std::string number = std::to_string(index);
  const bool clicked = texture ? RecordedWidgets::imageButton(("Thumb" + number).c_str(), handleOf(texture), size,
                                                              ImVec2(0, 0), ImVec2(1, 1), clear, ImVec4(1, 1, 1, alpha))
                               : RecordedWidgets::invisibleButton(("ThumbPlaceholder" + number).c_str(), size);
  // Hover state and rectangle belong to ImGui's last item, so they are saved before the name line
  // or a callback submits another.
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 buttonMin = ImGui::GetItemRectMin();
  const ImVec2 buttonMax = ImGui::GetItemRectMax();
  // Must match the number of colours pushed in the loop above.
  ImGui::PopStyleColor(6);
  if (hovered || selected) {
    ImGui::GetWindowDrawList()->AddRect(buttonMin, buttonMax, 0xFF00FFFF, 0.0f, 0, 3.0f);
  }
  ImGui::PopStyleVar();
  const unsigned drawing = generation;
  if (clicked) click(item.id);

  // After a click that changed the items, this item may no longer belong to the grid, and loading
  // it would add a picture entry for a removed id.
  if (generation == drawing && config.autoLoadImages && !item.imageUrl.empty() && !item.texture) {
    const ImVec2 windowPos = ImGui::GetWindowPos();
    const ImVec2 windowMax(windowPos.x + ImGui::GetWindowWidth(), windowPos.y + ImGui::GetWindowHeight());
    if (isItemVisible(buttonMin, buttonMax, windowPos, windowMax)) loadImage(item);
  }

  const std::string label = truncateText(item.name, cellWidth);
  const ImVec2 nameAt = ImGui::GetCursorScreenPos();
  // The invisible button takes up the line and receives the clicks. The text is then drawn over it
  // from the saved position, and the cursor is put back below, so the layout advances only once.
  const bool nameClicked =
      ImGui::InvisibleButton(("NameBtn" + number).c_str(), ImVec2(cellWidth, ImGui::GetTextLineHeight()));
  // The name line carries the whole name, so a cell is found by its project.
  RecordedWidgets::recordLastItemText(item.name, 0);
  const bool nameHovered = ImGui::IsItemHovered();
  const ImVec2 after = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(nameAt);
  ImGui::SetWindowFontScale(MobileInput::isMobileMode() ? config.mobileFontScale : config.fontScale);
  // The name goes through "%s", so a percent sign in it is not read as a format.
  ImGui::TextColored(nameHovered || selected ? ImVec4(1, 1, 0, 1) : ImVec4(1, 1, 1, 1), "%s", label.c_str());
  ImGui::SetWindowFontScale(1.0f);
  ImGui::SetCursorScreenPos(after);
  if (nameHovered && label != item.name) showTooltip(item.name);
  if (nameClicked) click(item.id);
  ImGui::PopID();
}

// Allows one request per id at a time. A failed picture is not asked for again until setItems or
// releaseTextures drops its entry.
void ThumbnailGrid::loadImage(const ThumbnailItem& item) {
  if (item.imageUrl.empty() || item.id.empty() || !httpClient) return;
  const auto found = images.find(item.id);
  if (found != images.end() && (!found->second.textureName.empty() || found->second.loading || found->second.failed)) {
    return;
  }
  // Cells that stay on screen ask again next frame.
  if (inFlight >= kMaxInFlight) return;
  // The entry is marked and counted before the request is made, so both are right however early
  // the reply comes.
  images[item.id].loading = true;
  ++inFlight;
  // The grid may be destroyed before the reply arrives. The callback checks this token before it
  // touches `this`, and carries its own copy of the id.
  std::weak_ptr<const void> token = alive;
  httpClient->httpGet(item.imageUrl.c_str(),
                      [this, token, id = item.id](std::shared_ptr<HttpRequestData> result) {
                        if (token.expired()) return;
                        // Counted down even if the item is gone by now. Otherwise its slot would
                        // stay taken, and after kMaxInFlight such replies no download would start.
                        --inFlight;
                        onDownloaded(id, result);
                      },
                      false, 1, false, false, {});
}

void ThumbnailGrid::onDownloaded(const std::string& id, const std::shared_ptr<HttpRequestData>& result) {
  // No entry means that the item was removed while loading, and the reply is dropped.
  const auto found = images.find(id);
  if (found == images.end()) return;
  ImageData& image = found->second;
  image.loading = false;
  if (!result || !result->success || result->statusCode != 200 || result->responseBody.empty()) {
    image.failed = true;
    return;
  }
  makePicture(id, result->responseBody, image);
}

void ThumbnailGrid::readPicture(const ThumbnailItem& item) {
  // An existing entry, whether successful or failed, means that the file was already tried, so it
  // is not read again in every frame.
  if (item.id.empty() || images.count(item.id)) return;
  ImageData& image = images[item.id];
  std::vector<std::uint8_t> bytes;
  // An unreadable or empty file only leaves the cell without a picture.
  if (!FileManager::readBinaryFile(item.imagePath, bytes) || bytes.empty()) {
    image.failed = true;
    return;
  }
  makePicture(item.id, bytes, image);
}

void ThumbnailGrid::makePicture(const std::string& id, const std::vector<std::uint8_t>& bytes, ImageData& image) {
  int width = 0;
  int height = 0;
  // The size is checked before decoding, so an oversized picture does not cost the memory of its
  // pixels. If no size can be read, decoding decides.
  if (ImageResampler::readDimensions(bytes, width, height) && (width > kMaxPictureSize || height > kMaxPictureSize)) {
    image.failed = true;
    ZrvLog::message("ThumbnailGrid: picture of item " + ZrvLog::printable(id) + " refused: " + std::to_string(width) +
                    " x " + std::to_string(height) + ", limit " + std::to_string(kMaxPictureSize));
    return;
  }
  try {
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures) throw std::runtime_error("no texture manager");
    // The stream borrows the caller's bytes: it neither frees nor writes them, which is what makes
    // the const_cast acceptable. They must live until the picture is loaded.
    Ogre::DataStreamPtr stream =
        std::make_shared<Ogre::MemoryDataStream>(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), false, true);
    Ogre::Image picture;
    picture.load(stream, "jpg");
    const std::string name = texturePrefix + id;
    // OGRE refuses a second texture of the same name, so one left from before has to go first.
    removeTexture(name);
    textures->loadImage(name, Ogre::RGN_DEFAULT, picture, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, false,
                        picture.getFormat(), false);
    // Set only once the texture exists, so cells do not look for it too early. The fade starts
    // here and not when the download began.
    image.textureName = name;
    image.failed = false;
    fade.startFade(id);
  } catch (const std::exception& error) {
    image.failed = true;
    ZrvLog::message("Failed to create texture for item " + ZrvLog::printable(id) + ": " + error.what());
  }
}

}  // namespace Zorvane3D
