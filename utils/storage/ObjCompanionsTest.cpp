#include "utils/storage/ObjCompanions.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using Strings = std::vector<std::string>;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(ObjCompanions, materialLibrariesComeOutInFileOrderAsWritten) {
  const auto obj = bytes(
      "# exported\n"
      "mtllib scene.mtl\r\n"
      "mtllib a.mtl b.mtl  \n"
      "MTLLIB upper.mtl\n"
      " mtllib indented.mtl\n"
      "mtllib\ttabbed.mtl\n"
      "mtllib    \n"
      "mtllib scene.mtl\n"
      "mtllib ../models/trailing.mtl\t\n"
      "v 0 0 0\n");
  EXPECT_EQ(ObjCompanions::extractCompanionFiles(obj, "obj"),
            (Strings{"scene.mtl", "a.mtl b.mtl", "scene.mtl", "../models/trailing.mtl\t"}));
}

TEST(ObjCompanions, onlyObjModelsAreRead) {
  const auto obj = bytes("mtllib scene.mtl\n");
  for (const char* extension : {"OBJ", ".Obj", ".obj"}) {
    EXPECT_EQ(ObjCompanions::extractCompanionFiles(obj, extension), Strings{"scene.mtl"}) << extension;
  }
  for (const char* extension : {"fbx", "", "objx"}) {
    EXPECT_TRUE(ObjCompanions::extractCompanionFiles(obj, extension).empty()) << extension;
  }
}

TEST(ObjCompanions, texturesAreSortedUniqueNamesAsWritten) {
  const auto mtl = bytes(
      "newmtl wood\n"
      "map_Kd textures\\wood.png\n"
      "\tmap_Kd   wood.png  \r\n"
      "map_bump maps/normal.png\n"
      "# map_Kd commented.png\n"
      "map_kd lower.png\n"
      "map_Bump capital.png\n"
      "map_Kd\n"
      "map_Kd folder/\n"
      "newmtl stone\n"
      "bump\tZ.png\n"
      "map_Ks a.png\n"
      "refl sky.jpg\n"
      "   \n"
      "norm a.png");
  EXPECT_EQ(ObjCompanions::extractTexturesFromMtl(mtl),
            (Strings{"Z.png", "a.png", "maps/normal.png", "sky.jpg", "textures\\wood.png", "wood.png"}));
}

TEST(ObjCompanions, emptyInputGivesNothing) {
  EXPECT_TRUE(ObjCompanions::extractCompanionFiles({}, "obj").empty());
  EXPECT_TRUE(ObjCompanions::extractTexturesFromMtl({}).empty());
}
