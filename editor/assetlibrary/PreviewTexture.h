#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// A picture shown in a dialog: a texture of OGRE's default group, named
// `prefix` and the incremented `counter`, that lives until it is released,
// replaced or the object goes. Main thread only.
class PreviewTexture {
 public:
  PreviewTexture(std::string prefix, int& counter) : prefix(std::move(prefix)), counter(counter) {}
  ~PreviewTexture() { release(); }
  PreviewTexture(const PreviewTexture&) = delete;
  PreviewTexture& operator=(const PreviewTexture&) = delete;

  // Replaces the picture with the one in `bytes`, its format from the file
  // name's extension. A picture over ImageResampler's limits, or whose size
  // cannot be read or which cannot be decoded, leaves none.
  void load(const std::vector<std::uint8_t>& bytes, const std::string& fileName);
  void release();
  // A square of side `side` at the cursor, centred when there is room: the
  // picture stretched over it, else a grey "No image" square.
  void draw(const char* childId, float side) const;

  ImTextureID texture() const { return handle; }
  const std::string& textureName() const { return name; }

 private:
  std::string prefix;
  int& counter;
  ImTextureID handle = nullptr;
  std::string name;
};

}  // namespace Zorvane3D
