/*
 * Turns a failed picture, model or video file into one line of text and hands it to the engine's
 * script errors, or to the log when there is no engine. The kind of file is judged by its name
 * alone, and the same name tests serve both the filter for reportable files and the noun in the
 * message. Nothing is kept between calls but the constant extension list.
 */
#include "engine/assets/UnreadableFiles.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZrvAssetFormats.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <algorithm>
#include <array>

namespace Zorvane3D::UnreadableFiles {

namespace {

// A detail from a reader (OGRE's, the model importer's) may run long.
constexpr std::size_t kLongestDetail = 300;

// Its first line, cut short.
std::string oneLine(std::string_view text) {
  // Without a line break find_first_of gives npos and the whole text is taken; a text that starts
  // with a break gives an empty line, and describe then leaves out the brackets.
  std::string line(text.substr(0, text.find_first_of("\r\n")));
  // The dots come on top of the limit, so a cut line has 303 bytes.
  if (line.size() > kLongestDetail) line = line.substr(0, kLongestDetail) + "...";
  return line;
}

}  // namespace

bool isPictureName(std::string_view name) {
  static const std::array<std::string, 5> kPictureExtensions = {"jpg", "png", "jpeg", "bmp", "tga"};
  const std::string extension = Zorvane3DUtils::toLower(FileManager::getFileExtension(std::string(name)));
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) != kPictureExtensions.end();
}

bool isVideoName(std::string_view name) {
  return ZrvAssetFormats::isExtensionAllowed("videos", std::string(name));
}

bool isReported(std::string_view name) {
  return isPictureName(name) || AssetLoader::isModelFileUrl(std::string(name)) || isVideoName(name);
}

std::string describe(std::string_view name, std::string_view why, std::string_view detail) {
  // The first match wins, and a name that passes no test is still described, as a "file".
  const char* kind = isPictureName(name)                             ? "picture"
                     : AssetLoader::isModelFileUrl(std::string(name)) ? "model"
                     : isVideoName(name)                              ? "video"
                                                                      : "file";
  std::string line = std::string("cannot read the ") + kind + " '" + AssetNames::shownName(name) + "': " + std::string(why);
  if (const std::string said = oneLine(detail); !said.empty()) line += " (" + said + ")";
  return line;
}

void report(std::int64_t blockId, std::string_view name, std::string_view why, std::string_view detail) noexcept {
  // Building the line allocates and may throw, and an exception leaving a noexcept function would
  // end the program.
  try {
    const std::string line = describe(name, why, detail);
    if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
      engine->getScriptErrors().reportFailure(blockId, line);
    } else {
      ZrvLog::critical(line);
    }
  } catch (...) {
    // The object goes on without its file; the normal log has said why.
  }
}

}  // namespace Zorvane3D::UnreadableFiles
