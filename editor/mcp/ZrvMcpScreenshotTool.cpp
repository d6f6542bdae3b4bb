// "get_screenshot": one JPEG of the scene from the live camera or from a
// chosen viewpoint, or of the whole window as the user sees it.
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"

#include <algorithm>
#include <limits>

namespace Zorvane3D {

using nlohmann::json;

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 2048;

// A missing key gives the fallback untouched, while a given value is pulled into range instead of
// refused: 5000 becomes 2048 and 10 becomes 64.
int side(const json& arguments, const char* key, int fallback) {
  if (!arguments.contains(key)) return fallback;
  return std::clamp(McpArguments::toInt(arguments.at(key)), kMinSide, kMaxSide);
}

// A coordinate left out counts as 0, and the limits span the whole finite float range, so they
// rule out no ordinary position.
Ogre::Vector3 point(const json& value) {
  constexpr float kFar = std::numeric_limits<float>::max();
  return {McpArguments::floatArgument(value, "x", 0.0f, -kFar, kFar),
          McpArguments::floatArgument(value, "y", 0.0f, -kFar, kFar),
          McpArguments::floatArgument(value, "z", 0.0f, -kFar, kFar)};
}

}  // namespace

json ZrvMcpTools::getScreenshot(const json& arguments) {
  const int width = side(arguments, "width", 1280);
  const int height = side(arguments, "height", 800);
  const bool hasPosition = arguments.contains("cameraPosition");
  const bool hasLookAt = arguments.contains("lookAt");
  // An eye without a target has no viewing direction, and a target without an eye has no origin,
  // so one alone is refused.
  if (hasPosition != hasLookAt) {
    return errorResult(
        "Provide both 'cameraPosition' and 'lookAt' together, or neither (to use the live editor camera).");
  }
  const bool includeOverlay = arguments.value("includeOverlay", false);
  std::vector<std::uint8_t> bytes;
  // hasPosition stands for both keys from here on, as a mismatch has already returned.
  if (hasPosition) {
    if (includeOverlay) {
      return errorResult(
          "includeOverlay captures the live window and can't be combined with a custom cameraPosition/lookAt. Use "
          "one or the other.");
    }
    // Both points are read before the engine is called.
    const Ogre::Vector3 target = point(arguments["lookAt"]);
    const Ogre::Vector3 eye = point(arguments["cameraPosition"]);
    bytes = engine->captureSceneFromView(width, height, eye, target);
  } else {
    bytes = includeOverlay ? engine->captureWindowContents(width, height)
                           : engine->captureSceneThumbnail(width, height);
  }
  // An empty buffer is the failure sign shared by all three captures, so one check serves them.
  if (bytes.empty()) return errorResult("Screenshot capture failed \xE2\x80\x94 the render window is not available.");
  return imageResult(bytes);
}

}  // namespace Zorvane3D
