// The pictures a file's materials show as the importer finds them: inside
// the file (by number, or by a file name's short name) or beside it among
// the files the model names; each decoded once, what it cannot take
// skipped, in scenes built in code.
#include "engine/models/importer/SceneConverter.h"
#include "testing/TexturedModels.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// One triangle drawn with material `material`.
aiMesh* pictureTriangle(unsigned material) {
  // The scene's destructor frees the mesh and its arrays, so they come from new and need no delete
  // here. convertPart reads the primitive type to mark the part as triangles, the one kind whose
  // material gets its picture decoded.
  auto* mesh = new aiMesh();
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mMaterialIndex = material;
  mesh->mNumVertices = 3;
  mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->mNumFaces = 1;
  mesh->mFaces = new aiFace[1];
  mesh->mFaces[0].mNumIndices = 3;
  mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
  return mesh;
}

aiMaterial* materialWithTexture(aiTextureType type, const std::string& path) {
  auto* material = new aiMaterial();
  // Slot 0 is the one convertMaterials asks for. The material gets no name, so it does not pass
  // for Assimp's default material, whose picture would be left out.
  const aiString value(path);
  material->AddProperty(&value, AI_MATKEY_TEXTURE(type, 0));
  return material;
}

// A picture in its file format, as Assimp keeps one.
aiTexture* encodedTexture(const std::string& fileName, const std::string& bytes) {
  auto* texture = new aiTexture();
  texture->mWidth = static_cast<unsigned>(bytes.size());
  // Height 0 is Assimp's sign for an encoded file, whose width is then its length in bytes.
  texture->mHeight = 0;
  // Storage comes in whole texels of four bytes, so the length is rounded up: 5 bytes need (5 + 3)
  // / 4 = 2 texels. Rounding down would let the copy run past the end.
  texture->pcData = new aiTexel[(bytes.size() + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
  std::memcpy(texture->pcData, bytes.data(), bytes.size());
  texture->mFilename = fileName;
  return texture;
}

// Texels, blue, green, red, alpha: the first red, the others green.
aiTexture* texelTexture(unsigned width, unsigned height) {
  auto* texture = new aiTexture();
  texture->mWidth = width;
  texture->mHeight = height;
  texture->pcData = new aiTexel[width * height];
  for (unsigned i = 0; i < width * height; ++i) texture->pcData[i] = i == 0 ? aiTexel{0, 0, 255, 255} : aiTexel{0, 255, 0, 128};
  return texture;
}

// Each material drawn by a triangle of its own but the last.
struct PictureScene {
  // Owns what the constructor is given: its destructor deletes the materials, textures, meshes and
  // root node, so callers pass freshly allocated pointers.
  aiScene scene;
  PictureScene(std::vector<aiMaterial*> materials, std::vector<aiTexture*> textures) {
    scene.mNumMaterials = static_cast<unsigned>(materials.size());
    scene.mMaterials = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), scene.mMaterials);
    scene.mNumTextures = static_cast<unsigned>(textures.size());
    scene.mTextures = new aiTexture*[textures.size()];
    std::copy(textures.begin(), textures.end(), scene.mTextures);
    // Seven materials give six meshes. At least one material is needed, since 0 - 1 wraps round in
    // an unsigned count.
    scene.mNumMeshes = scene.mNumMaterials - 1;
    scene.mMeshes = new aiMesh*[scene.mNumMeshes];
    scene.mRootNode = new aiNode("Root");
    scene.mRootNode->mNumMeshes = scene.mNumMeshes;
    scene.mRootNode->mMeshes = new unsigned[scene.mNumMeshes];
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
      // Mesh, material and node entry share the number m, so the parts, and with them the
      // pictures, follow the order of the materials.
      scene.mMeshes[m] = pictureTriangle(m);
      scene.mRootNode->mMeshes[m] = m;
    }
  }
};

TEST(MaterialPictures, materialsFindTheirPicturesByNumberOrShortNameAndEachIsDecodedOnce) {
  PictureScene built({materialWithTexture(aiTextureType_DIFFUSE, "*1"),
                      // glTF's base colour, by a name with other folders.
                      materialWithTexture(aiTextureType_BASE_COLOR, "textures/wood.png"),
                      materialWithTexture(aiTextureType_DIFFUSE, "*1"),
                      materialWithTexture(aiTextureType_DIFFUSE, "*9"),
                      materialWithTexture(aiTextureType_DIFFUSE, "*2"),
                      materialWithTexture(aiTextureType_DIFFUSE, "plain.png"),
                      // Drawn by no part: its picture is not decoded.
                      materialWithTexture(aiTextureType_DIFFUSE, "*3")},
                     {encodedTexture("C:\\art\\wood.png", Testing::TexturedModels::redGreenPng()),
                      texelTexture(2, 1), texelTexture(8, 8), texelTexture(1, 1)});
  // Room for the first two pictures (256 and 8 bytes), not the third.
  const ModelData data = convertScene(built.scene, ModelImportPurpose::Mesh, "pictures.fbx", 300);

  std::vector<std::uint32_t> shown;
  for (const ModelMaterial& material : data.materials) shown.push_back(material.diffusePicture);
  // Indices into data.pictures, numbered by first showing: "*1" is 0, the wood 1, the second "*1"
  // 0 again, "*9" 2 and "*2" 3. "plain.png" matches no embedded name and no reader is given, so it
  // gets no record at all, unlike a number that is out of range.
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 0, 2, 3, kNoModelPicture, kNoModelPicture}));
  ASSERT_EQ(data.pictures.size(), 4u);

  const ModelPicture& texels = data.pictures[0];
  EXPECT_EQ(texels.reference, "*1");
  EXPECT_EQ(texels.skipped, "");
  EXPECT_EQ(texels.width, 2u);
  EXPECT_EQ(texels.height, 1u);
  // Assimp stores blue first, so the texel {0, 0, 255, 255} has to come out as 255, 0, 0, 255.
  EXPECT_EQ(texels.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 128})) << "red, green, blue, alpha";

  // "textures/wood.png" and "C:\art\wood.png" meet in the short name "wood.png"; the record keeps
  // the material's spelling, not the texture's.
  const ModelPicture& wood = data.pictures[1];
  EXPECT_EQ(wood.reference, "textures/wood.png");
  EXPECT_EQ(wood.skipped, "");
  EXPECT_EQ(wood.width, 8u);
  ASSERT_EQ(wood.pixels.size(), 8u * 8 * 4);
  EXPECT_EQ(wood.pixels[0], 255) << "red on the left";
  // Four bytes a pixel: pixel 7 ends the first row, and + 1 picks its green byte.
  EXPECT_EQ(wood.pixels[7 * 4 + 1], 255) << "green on the right";

  EXPECT_EQ(data.pictures[2].reference, "*9");
  EXPECT_EQ(data.pictures[2].skipped, "the file has no picture of that number");
  EXPECT_EQ(data.pictures[3].reference, "*2");
  // The pictures before it hold 8 + 256 = 264 bytes; another 8 x 8 x 4 = 256 would make 520, past
  // 300.
  EXPECT_EQ(data.pictures[3].skipped,
            "its 8 x 8 pixels would take the file's pictures past the 300 bytes of pixels they may have");
  for (const ModelPicture& skipped : {data.pictures[2], data.pictures[3]}) {
    EXPECT_TRUE(skipped.pixels.empty());
    EXPECT_EQ(skipped.width, 0u);
  }
}

TEST(MaterialPictures, texturesAssimpLeavesEmptyAreSkippedAndNamesMatchNothingThen) {
  // A size of 4 x 4 but no texel data: the height is not 0, so it counts as raw pixels that are
  // absent.
  auto* hollow = new aiTexture();
  hollow->mWidth = 4;
  hollow->mHeight = 4;
  // Width and height both stay 0, which reads as an encoded file of no bytes and so gets a
  // different reason.
  auto* empty = new aiTexture();
  // The null material takes the last, undrawn place, so that the three before it are all drawn.
  PictureScene built({materialWithTexture(aiTextureType_DIFFUSE, "*0"), materialWithTexture(aiTextureType_DIFFUSE, "*1"),
                      materialWithTexture(aiTextureType_DIFFUSE, "*2"), nullptr},
                     {hollow, empty, nullptr});
  const ModelData data = convertScene(built.scene, ModelImportPurpose::Mesh, "hollow.fbx", 1 << 20);
  ASSERT_EQ(data.pictures.size(), 3u);
  EXPECT_EQ(data.pictures[0].skipped, "it holds no pixels");
  EXPECT_EQ(data.pictures[1].skipped, "it holds no bytes");
  EXPECT_EQ(data.pictures[2].skipped, "the file has no picture of that number") << "a texture Assimp left null";
}

TEST(MaterialPictures, picturesBesideTheModelComeByTheNameItGivesAndEachIsDecodedOnce) {
  PictureScene built({materialWithTexture(aiTextureType_DIFFUSE, "maps/wood.png"),
                      materialWithTexture(aiTextureType_DIFFUSE, "C:\\Users\\me\\plank.png"),
                      materialWithTexture(aiTextureType_DIFFUSE, "maps/wood.png"),
                      materialWithTexture(aiTextureType_DIFFUSE, "gone.png"),
                      materialWithTexture(aiTextureType_DIFFUSE, "notes.png"),
                      // No picture inside the file: a number is none beside it either.
                      materialWithTexture(aiTextureType_DIFFUSE, "*0"), nullptr},
                     {});
  // The reader below hands out a pointer to these bytes, so they have to outlive the conversion.
  const std::vector<std::uint8_t> picture = [] {
    const std::string png = Testing::TexturedModels::redGreenPng();
    return std::vector<std::uint8_t>(png.begin(), png.end());
  }();
  const std::vector<std::uint8_t> notAPicture = {'h', 'e', 'l', 'l', 'o'};
  std::map<std::string, int> asked;
  const SideFileReader beside = [&](const std::string& reference) -> const std::vector<std::uint8_t>* {
    ++asked[reference];
    if (reference == "maps/wood.png" || reference == "C:\\Users\\me\\plank.png") return &picture;
    return reference == "notes.png" ? &notAPicture : nullptr;
  };
  const ModelData data = convertScene(built.scene, ModelImportPurpose::Mesh, "crate.obj", 1 << 20, nullptr, beside);

  std::vector<std::uint32_t> shown;
  for (const ModelMaterial& material : data.materials) shown.push_back(material.diffusePicture);
  // The second "maps/wood.png" shares picture 0, while "gone.png" and "notes.png" get records 2
  // and 3 that only say why they were skipped.
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 0, 2, 3, kNoModelPicture, kNoModelPicture}));
  // The wood is shown by two materials but asked for once, and "*0" is missing here because a
  // number is not looked up beside the model.
  EXPECT_EQ(asked, (std::map<std::string, int>{
                       {"maps/wood.png", 1}, {"C:\\Users\\me\\plank.png", 1}, {"gone.png", 1}, {"notes.png", 1}}));
  ASSERT_EQ(data.pictures.size(), 4u);
  for (const ModelPicture& decoded : {data.pictures[0], data.pictures[1]}) {
    EXPECT_EQ(decoded.skipped, "") << decoded.reference;
    ASSERT_EQ(decoded.pixels.size(), 8u * 8 * 4) << decoded.reference;
    EXPECT_EQ(decoded.pixels[0], 255) << decoded.reference << ": red on the left";
  }
  EXPECT_EQ(data.pictures[0].reference, "maps/wood.png");
  EXPECT_EQ(data.pictures[2].skipped, "there is no such file beside the model");
  // rfind from position 0 tests only how the text begins, which leaves the decoder's own message
  // in the brackets open.
  EXPECT_EQ(data.pictures[3].skipped.rfind("it is not a picture that can be decoded (", 0), 0u) << data.pictures[3].skipped;
}

}  // namespace
