#pragma once

#include <string>
#include <vector>

namespace Zorvane3D {

// File extensions accepted per asset type: lower case, with the leading dot.
class ZrvAssetFormats {
 public:
  ZrvAssetFormats() = delete;

  static const std::vector<std::string>& textureExtensions() {
    static const std::vector<std::string> extensions = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tga"};
    return extensions;
  }
  static const std::vector<std::string>& modelExtensions() {
    static const std::vector<std::string> extensions = {".obj", ".awd", ".gltf", ".glb", ".3ds", ".md5mesh",
                                                        ".dae", ".fbx", ".blend", ".mesh", ".md5anim"};
    return extensions;
  }
  static const std::vector<std::string>& soundExtensions() {
    static const std::vector<std::string> extensions = {".wav", ".mp3", ".ogg", ".flac"};
    return extensions;
  }
  static const std::vector<std::string>& videoExtensions() {
    static const std::vector<std::string> extensions = {
        ".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".flv", ".f4v", ".wmv", ".mpg",
        ".mpeg", ".ts", ".m2ts", ".mts", ".3gp", ".3g2", ".ogv", ".vob", ".asf", ".divx"};
    return extensions;
  }
};

}  // namespace Zorvane3D
