/*
 * Turns encoded image bytes into a texture and draws it with ImGui. Loading drops the old picture
 * before any check, so each early return leaves the placeholder to be drawn.
 */
#include "editor/assetlibrary/PreviewTexture.h"

#include "editor/blocks/UIUtils.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <exception>

namespace Zorvane3D {

void PreviewTexture::load(const std::vector<std::uint8_t>& bytes, const std::string& fileName) {
  release();
  if (bytes.empty()) return;
  const std::string extension = FileManager::getFileExtension(fileName);
  if (extension.empty()) return;
  // The counter is a reference held outside the object and goes up even when loading then fails:
  // from 4, this attempt takes 5.
  const std::string made = prefix + std::to_string(++counter);
  // The declared size first: a small file can declare a huge picture.
  int width = 0;
  int height = 0;
  if (!ImageResampler::readUsableDimensions(bytes, width, height)) return;
  try {
    MaterialManager::releaseTextureResource(made);
    std::vector<unsigned char> encoded(bytes.begin(), bytes.end());
    handle = UIUtils::generateMaterialFromImage(made, encoded, extension, 0);
    // Set only once creation has returned. After a throw it is still empty, so the handler must
    // release by the local name.
    name = made;
  } catch (const std::exception&) {
    // An undecodable picture shows the "No image" square.
    MaterialManager::releaseTextureResource(made);
  }
}

void PreviewTexture::release() {
  // An empty name means nothing is held, so repeated calls are harmless.
  if (!name.empty()) MaterialManager::releaseTextureResource(name);
  handle = nullptr;
  name.clear();
}

void PreviewTexture::draw(const char* childId, float side) const {
  const float available = ImGui::GetContentRegionAvail().x;
  // With 300 available and a side of 200, the cursor moves right by 50.
  if (available > side) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - side) * 0.5f);
  if (handle) {
    ImGui::BeginChild(childId, ImVec2(side, side), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::Image(handle, ImVec2(side, side));
    ImGui::EndChild();
    return;
  }
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const ImVec2 far(corner.x + side, corner.y + side);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(corner, far, IM_COL32(40, 40, 40, 255));
  const ImVec2 textSize = ImGui::CalcTextSize("No image");
  list->AddText(ImVec2(corner.x + (side - textSize.x) * 0.5f, corner.y + (side - textSize.y) * 0.5f),
                IM_COL32(160, 160, 160, 255), "No image");
  list->AddRect(corner, far, IM_COL32(120, 120, 120, 255));
  // Draw list calls do not advance the layout; this reserves the square so later items land below
  // it.
  ImGui::Dummy(ImVec2(side, side));
}

}  // namespace Zorvane3D
