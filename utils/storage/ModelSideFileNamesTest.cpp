#include "utils/storage/ModelSideFileNames.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zorvane3D;
using Strings = std::vector<std::string>;

namespace {

std::vector<std::uint8_t> fileBytes(const std::string& text) { return {text.begin(), text.end()}; }

void put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A binary glTF of one JSON chunk (and a binary chunk of four bytes).
std::string glb(const std::string& json, std::uint32_t jsonLength) {
  std::string out = "glTF";
  put32(out, 2);
  put32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 12));
  put32(out, jsonLength);
  out += "JSON" + json;
  put32(out, 4);
  out += std::string("BIN\0", 4) + "abcd";
  return out;
}

constexpr const char* kGltf =
    R"({"asset":{"version":"2.0"},
        "buffers":[{"byteLength":4,"uri":"spin.bin"},{"byteLength":4,"uri":"data:application/octet-stream;base64,AAAA"},
                   {"byteLength":4,"uri":"spin.bin"},{"byteLength":4}],
        "images":[{"uri":"my%20picture.png"},{"uri":"data:image/png;base64,iVBORw0K"},{"bufferView":3},
                  {"uri":"maps/normal.png"},{"uri":7}]})";

}  // namespace

TEST(ModelSideFileNames, eachFormatNamesWhatItsTextNamesInFileOrderOnce) {
  struct Case {
    const char* label;
    std::string file;
    std::string extension;
    Strings names;
  } cases[] = {
      {"an OBJ's libraries", "mtllib a.mtl\nv 0 0 0\nmtllib b.mtl\nmtllib a.mtl\n", "obj", {"a.mtl", "b.mtl"}},
      {"a library's pictures, sorted", "newmtl m\nmap_Kd wood.png\nmap_bump bump.png\n", "mtl", {"bump.png", "wood.png"}},
      {"a glTF's buffers, then its pictures, decoded", kGltf, "gltf",
       {"spin.bin", "my picture.png", "maps/normal.png"}},
      {"a binary glTF's JSON chunk", glb(R"({"images":[{"uri":"skin.png"}]})", 31), ".GLB", {"skin.png"}},
      {"a glTF carrying all inside itself", R"({"buffers":[{"uri":"data:,x"}],"images":[{"bufferView":0}]})", "gltf",
       {}},
      {"a format whose materials only a reader finds", "FBXHeaderExtension: maps/skin.png", "fbx", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelSideFileNames::namedBy(fileBytes(c.file), c.extension), c.names) << c.label;
}

TEST(ModelSideFileNames, filesThatAreNotWhatTheirExtensionSaysNameNothing) {
  std::string deep = R"({"images":[{"uri":"x.png"}],"a":)";
  for (int i = 0; i < 100000; ++i) deep += "[";
  const struct Case {
    const char* label;
    std::string file;
    std::string extension;
  } cases[] = {
      {"empty glTF", "", "gltf"},
      {"glTF that is no JSON", "{\"images\":[{\"uri\":\"x.png\"", "gltf"},
      {"glTF whose root is no object", R"([{"uri":"x.png"}])", "gltf"},
      {"glTF nested past any glTF's depth", deep, "gltf"},
      {"empty binary glTF", "", "glb"},
      {"binary glTF cut in its header", glb(R"({"images":[{"uri":"x.png"}]})", 28).substr(0, 18), "glb"},
      {"binary glTF whose JSON chunk claims more than the file", glb(R"({"images":[{"uri":"x.png"}]})", 4000), "glb"},
      {"binary glTF of another magic", "glTX" + glb("{}", 2).substr(4), "glb"},
  };
  for (const Case& c : cases) EXPECT_TRUE(ModelSideFileNames::namedBy(fileBytes(c.file), c.extension).empty()) << c.label;
}

TEST(ModelSideFileNames, onlyMaterialLibrariesNameFilesInTurn) {
  EXPECT_TRUE(ModelSideFileNames::namesFilesItself("mtl"));
  EXPECT_TRUE(ModelSideFileNames::namesFilesItself(".MTL"));
  for (const char* extension : {"obj", "gltf", "bin", "png", ""}) {
    EXPECT_FALSE(ModelSideFileNames::namesFilesItself(extension)) << extension;
  }
}
