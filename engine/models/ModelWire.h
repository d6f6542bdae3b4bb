#pragma once

#include "engine/models/ModelData.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zorvane3D::ModelWire {

// The engine and its model importer talk over one socket pair in frames: a
// type byte, the payload's length (8 bytes) and the payload. Both ends are
// built together, so numbers travel in the machine's own byte order.
//
// engine -> importer: Import (the request), then Companion or Refused for
//                     each Ask.
// importer -> engine: any number of Ask (a companion file's name), Parsed
//                     once Assimp has read the file, then Reply or Failure.
enum class Frame : std::uint8_t {
  Import = 'I',
  Companion = 'D',
  Refused = 'N',
  Ask = 'C',
  Parsed = 'P',
  Reply = 'R',
  Failure = 'E',
};

// What a Failure frame reports (its first payload byte; the rest is text).
enum class FailureKind : std::uint8_t {
  // Assimp read the file and refused it; the text is Assimp's.
  AssimpRefused = 1,
  // The importer reached its memory limit.
  OutOfMemory = 2,
  // Anything else; the text says what.
  Failed = 3,
};

constexpr std::size_t kFrameHeaderSize = 9;

struct FrameHeader {
  Frame type;
  std::uint64_t length;
};

void writeFrameHeader(std::uint8_t (&header)[kFrameHeaderSize], Frame type, std::uint64_t length);
FrameHeader readFrameHeader(const std::uint8_t (&header)[kFrameHeaderSize]);

// A broken rule of what came over the pipe.
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An Import payload is its head followed by the model file's bytes.
std::vector<std::uint8_t> encodeRequestHead(ModelImportPurpose purpose, const std::string& name);

struct ImportRequest {
  ModelImportPurpose purpose = ModelImportPurpose::Mesh;
  std::string name;
  // Where the file's bytes start in the payload.
  std::size_t bytesOffset = 0;
};
ImportRequest decodeRequestHead(const std::vector<std::uint8_t>& payload);

// The Reply payload: every record of `data`, with the arrays of a part
// packed as they are held.
std::vector<std::uint8_t> encodeModelData(const ModelData& data);

// Checks every count, index, name and number of a Reply payload before
// any of it is used: counts within the bytes received, every float finite,
// indices inside their part's vertices, bone weights naming bones of the
// skeleton, parents before their children, materials naming pictures of
// the list, pictures within the size limits and holding exactly 4 bytes a
// pixel (none when skipped), names of at most kModelNameLimit bytes,
// nothing left over. Throws WireError naming the first broken rule.
ModelData decodeModelData(const std::uint8_t* bytes, std::size_t size);

}  // namespace Zorvane3D::ModelWire
