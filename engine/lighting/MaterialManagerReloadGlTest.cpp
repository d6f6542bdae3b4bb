/*
 * Repeats a game's load and clean-up a hundred times and requires the material and texture counts
 * to return to their starting values after each round. A single resource left behind in one round
 * is therefore enough to fail. Every round covers plain colour materials, a material with a
 * picker, faded clones, alpha blending and an added texture unit before cleanGameMaterials() runs.
 */
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialTestScene.h"

#include <OgreMaterialManager.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// What a game reload leaves: the game's colour materials, their faded
// self-lit clones, shadow casters and added units all go; the engine's own
// materials stay.
TEST_F(MaterialTest, aReloadReleasesEverythingTheGameMade) {
  pugi::xml_document document;
  document.load_string(R"(<Quillmoor3D>
    <Material name="m0" color="0xFF0000"/><Material name="m1" color="0x00FF00"/>
    <Material name="m2" color="0x0000FF" lightPicker="sun"/><Material name="m3" color="0xFFFF00"/>
    <Material name="m4" color="0x00FFFF"/>
  </Quillmoor3D>)");
  std::vector<std::uint8_t> picture;
  ASSERT_TRUE(MaterialManager::loadTextureData("ZrvGrid.png", picture));
  const std::size_t materialsBefore = materialCount();
  const std::size_t texturesBefore = textureCount();
  for (int reload = 0; reload < 100; ++reload) {
    materials.loadColorMaterials(&document, true);
    // The owner is reload * 10 + object with object below 10, so round 1 uses 10 to 12 and round 2
    // uses 20 to 22, without overlap.
    for (int object = 0; object < 3; ++object) {
      // Object ids never repeat across reloads.
      const std::string owner = std::to_string(reload * 10 + object);
      const Ogre::MaterialPtr clone = materials.registerClone("m0", owner);
      materials.registerGameMaterial(clone->getName());
      materials.setMaterialAlpha(clone->getName(), 0.5f);
    }
    materials.setMaterialAlphaBlending("m1", true, false);
    ASSERT_TRUE(materials.addTextureUnit("m3", "detail", "png", picture));
    materials.cleanGameMaterials();
    EXPECT_EQ(materialCount(), materialsBefore) << "reload " << reload;
    EXPECT_EQ(textureCount(), texturesBefore) << "reload " << reload;
    // Stops at the first bad round, since a leftover would make the later rounds fail as well.
    if (HasFailure()) break;
  }
  // Equal counts don't tell which materials survived, so the built-in ones are looked up by name.
  for (const char* builtIn : {"defaultMaterial", "transparentMaterial"}) {
    EXPECT_TRUE(materials.isMaterialLoaded(builtIn)) << builtIn;
  }
}
