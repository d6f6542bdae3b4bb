#pragma once

#include <algorithm>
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

  // The list of "models", "sounds", "videos" or "textures"; any other type
  // (also "shaders") accepts no extension.
  static const std::vector<std::string>& allowedExtensionsFor(const std::string& assetType) {
    if (assetType == "models") return modelExtensions();
    if (assetType == "sounds") return soundExtensions();
    if (assetType == "videos") return videoExtensions();
    if (assetType == "textures") return textureExtensions();
    static const std::vector<std::string> none;
    return none;
  }

  // Only the last dot counts ("scene.backup.fbx" is a model); the extension
  // is compared in ASCII lower case, so "Hero.FBX" is one too.
  static bool isExtensionAllowed(const std::string& assetType, const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::vector<std::string>& allowed = allowedExtensionsFor(assetType);
    return std::find(allowed.begin(), allowed.end(), extension) != allowed.end();
  }
};

}  // namespace Zorvane3D
