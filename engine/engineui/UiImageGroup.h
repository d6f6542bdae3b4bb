#pragma once

#include <string>

namespace Zorvane3D {

// Pictures of a program's own interface (the bars' icons), read from a
// folder of their own into an OGRE resource group outside the global pool
// of names. "General" holds the programs' media and the asset cache under
// one pool, where one name is one file and one texture: a game picture
// named like an icon would be drawn as the icon, or replace it. Here the
// two never meet. Main thread only.
class UiImageGroup {
 public:
  // Reads from mediaFolder(`subfolder`); the group is made at the first
  // load.
  UiImageGroup(std::string group, std::string subfolder);

  // The ImGui texture id of `file` (2D, default mipmaps, no conversion),
  // loaded once; throws when it cannot be loaded or there is no texture
  // manager (headless).
  void* load(const std::string& file);
  // Lets go of the group and its textures; the next load makes it again.
  // Nothing happens without OGRE.
  void release();
  // Reads from `folder` from the next load on; what was loaded goes.
  void setFolder(const std::string& folder);
  const std::string& getFolder() const { return folder; }

  // <program folder>/media/<subfolder>: beside the programs, as
  // resources.cfg names media.
  static std::string mediaFolder(const std::string& subfolder);

 private:
  std::string group;
  std::string folder;
};

}  // namespace Zorvane3D
