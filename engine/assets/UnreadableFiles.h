#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zorvane3D {

// The one rule for a picture, a model or a video file that a block names and that
// cannot be used: one line that says which file and why, reported on the
// block's road of failures (ZrvScriptErrors::reportFailure), which logs it
// once at critical level and lets the editor mark the block. Said where
// the failure is final: the asset loader when a file cannot be read or
// fetched (after its retries) or a picture cannot be decoded, a material
// when its picture cannot be decoded or is too large, a model when its file cannot be read
// as a model. Main thread only.
namespace UnreadableFiles {

inline constexpr std::string_view kNotFound = "not found";
inline constexpr std::string_view kEmpty = "the file is empty";
inline constexpr std::string_view kNotDownloaded = "it could not be downloaded";
inline constexpr std::string_view kNotAPicture = "not a picture that can be read";
inline constexpr std::string_view kNotAModel = "not a model that can be read";
// Its detail says its size and the limits it is over.
inline constexpr std::string_view kTooLarge = "too large";

// A file the engine makes pictures of (jpg, png, jpeg, bmp, tga), by its
// extension in any case.
bool isPictureName(std::string_view name);
// A video file, by the video extensions the library takes
// (ZrvAssetFormats::videoExtensions), in any case.
bool isVideoName(std::string_view name);
// A picture, a model or a video file: the files whose failures are said
// on blocks.
bool isReported(std::string_view name);

// "cannot read the picture 'tree.png': not found", with the detail after
// the reason in brackets when there is one; the name as the asset library
// shows it (AssetNames::shownName), the whole on one line.
std::string describe(std::string_view name, std::string_view why, std::string_view detail = {});

// Reports `describe(...)` on the block `blockId` (-1: logged only) through
// the engine's failures. Never throws.
void report(std::int64_t blockId, std::string_view name, std::string_view why, std::string_view detail = {}) noexcept;

}  // namespace UnreadableFiles

}  // namespace Zorvane3D
