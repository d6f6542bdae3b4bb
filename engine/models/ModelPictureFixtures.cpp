#include "engine/models/ModelPictureFixtures.h"

#include <cstring>
#include <stdexcept>

namespace Zorvane3D::Testing::ModelPictureFixtures {

namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Where the picture starts; the file's only PNG.
std::size_t pictureAt(const std::string& glb) {
  const std::size_t at = glb.find(kPngSignature);
  if (at == std::string::npos) throw std::runtime_error("the file holds no PNG picture");
  return at;
}

// The length of the PNG at `at`: its chunks up to and with IEND.
std::size_t pictureLength(const std::string& glb, std::size_t at) {
  const std::size_t end = glb.find("IEND", at);
  if (end == std::string::npos) throw std::runtime_error("the picture has no end");
  return end + 8 - at;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::uint32_t littleEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void putLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

std::string withGarbledPicture(const std::string& glb) {
  std::string changed = glb;
  const std::size_t at = pictureAt(glb);
  const std::size_t length = pictureLength(glb, at);
  const std::string text = "this is no picture. ";
  for (std::size_t i = 0; i < length; ++i) changed[at + i] = text[i % text.size()];
  return changed;
}

std::string withDeclaredPictureSize(const std::string& glb, std::uint32_t width, std::uint32_t height) {
  std::string changed = glb;
  // The signature, the IHDR chunk's length and type, then its width and
  // height; the decoder does not check the chunk's CRC.
  const std::size_t at = pictureAt(glb);
  putBigEndian(changed, at + 16, width);
  putBigEndian(changed, at + 20, height);
  return changed;
}

std::string withBaseColour(const std::string& glb, float red, float green, float blue) {
  // The header (12 bytes), then the JSON chunk's length and type.
  const std::uint32_t jsonLength = littleEndianAt(glb, 12);
  std::string json = glb.substr(20, jsonLength);
  const std::string metal = "\"metallicFactor\":0";
  const std::size_t at = json.find(metal);
  if (at == std::string::npos) throw std::runtime_error("the material has no metallic factor");
  json.insert(at + metal.size(), ",\"baseColorFactor\":[" + std::to_string(red) + "," + std::to_string(green) + "," +
                                     std::to_string(blue) + ",1]");
  while (json.size() % 4 != 0) json.push_back(' ');
  const std::string binary = glb.substr(20 + jsonLength);
  std::string changed = glb.substr(0, 12) + std::string(8, '\0') + json + binary;
  putLittleEndian(changed, 8, static_cast<std::uint32_t>(changed.size()));
  putLittleEndian(changed, 12, static_cast<std::uint32_t>(json.size()));
  changed.replace(16, 4, "JSON");
  return changed;
}

}  // namespace Zorvane3D::Testing::ModelPictureFixtures
