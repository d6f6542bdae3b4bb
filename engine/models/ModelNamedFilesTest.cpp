/*
 * Checks which files a model is found to name, in which order and by whom, and whether the
 * importer could read it. Most tests go through `listed`, which plays the folder beside the model:
 * it serves the other files from a map and notes every name asked for. The COLLADA text is built
 * here because its picture is found by the importer and not by the text scan. The last test calls
 * the listing directly, without companions.
 */
#include "engine/models/ModelNamedFiles.h"

#include "testing/TexturedModels.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::vector<std::uint8_t> asBytes(const std::string& text) { return {text.begin(), text.end()}; }

// One triangle whose material's diffuse picture is `picture`, which only a
// model reader finds.
std::string colladaNaming(const std::string& picture) {
  // The picture is reached by a chain of references: the triangles' symbol, the material, the
  // effect, its sampler, the surface and at last the image "bark". Breaking one link would leave
  // the material without a picture. The name is pasted in unescaped, so it must hold no XML
  // special characters.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_images><image id="bark"><init_from>)" +
         picture + R"(</init_from></image></library_images>
  <library_effects><effect id="fx"><profile_COMMON>
    <newparam sid="surface"><surface type="2D"><init_from>bark</init_from></surface></newparam>
    <newparam sid="sampler"><sampler2D><source>surface</source></sampler2D></newparam>
    <technique sid="common"><lambert><diffuse><texture texture="sampler" texcoord="uv"/></diffuse></lambert></technique>
  </profile_COMMON></effect></library_effects>
  <library_materials><material id="wood"><instance_effect url="#fx"/></material></library_materials>
  <library_geometries><geometry id="tri"><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles material="wood" count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="scene"><node id="n">
    <instance_geometry url="#tri"><bind_material><technique_common>
      <instance_material symbol="wood" target="#wood"/></technique_common></bind_material></instance_geometry>
  </node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>)";
}

// `files` holds pairs of a name and its namer, in list order. `asked` holds every name requested
// from the callback, found or not.
struct Listed {
  std::vector<std::pair<std::string, std::string>> files;
  bool read = false;
  std::vector<std::string> asked;
};

// Lists `model` of `files` with the others served by name.
Listed listed(const TexturedModels::Files& files, const std::string& model) {
  Listed out;
  const ModelCompanions read = [&](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    // Noted before the lookup, so that requests for files that do not exist are seen too.
    out.asked.push_back(name);
    const auto found = files.find(name);
    // The model itself counts as absent here: its bytes are handed over directly, and the callback
    // stands for the files beside it.
    if (found == files.end() || found->first == model) return std::nullopt;
    return asBytes(found->second);
  };
  const ModelNamedFiles named = listModelNamedFiles(model, asBytes(files.at(model)), read);
  for (const NamedSideFile& file : named.files) out.files.emplace_back(file.name, file.namedBy);
  out.read = static_cast<bool>(named.reading);
  return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(ModelNamedFilesTest, aModelNamesWhatItsTextItsLibrariesAndItsMaterialsName) {
  struct Case {
    const char* label;
    TexturedModels::Files files;
    std::string model;
    Pairs named;
  } cases[] = {
      {"an OBJ: its library, then the library's picture", TexturedModels::objWithLibrary(), "crate.obj",
       {{"crate.mtl", "crate.obj"}, {"crate.png", "crate.mtl"}}},
      {"a glTF: its buffer and its picture", TexturedModels::gltfWithBuffer(), "spin.gltf",
       {{"spin.bin", "spin.gltf"}, {"spin.png", "spin.gltf"}}},
      {"a binary glTF whose picture is inside it", TexturedModels::glbWithPicture(), "box.glb", {}},
      {"a glTF whose buffer and picture are data URIs", TexturedModels::gltfWithDataUris(), "figure.gltf", {}},
      {"a COLLADA file: the picture its material names, as it names it",
       {{"tree.dae", colladaNaming("C:\\maps\\bark.png")}}, "tree.dae", {{"C:\\maps\\bark.png", "tree.dae"}}},
  };
  // The pairs are compared in order, so a library has to come before the picture it names. The
  // COLLADA path must come back with its drive and backslashes, since names are listed as written
  // and not as resolved.
  for (const Case& c : cases) {
    const Listed result = listed(c.files, c.model);
    EXPECT_EQ(result.files, c.named) << c.label;
    EXPECT_TRUE(result.read) << c.label;
  }
}

TEST(ModelNamedFilesTest, whatIsMissingIsStillNamedAndAModelThatCannotBeReadNamesWhatItsTextNames) {
  TexturedModels::Files obj = TexturedModels::objWithLibrary();
  // The importer can read an OBJ without its library. The picture is named only inside that
  // library, so it disappears from the list along with it.
  obj.erase("crate.mtl");
  const Listed withoutLibrary = listed(obj, "crate.obj");
  EXPECT_EQ(withoutLibrary.files, (Pairs{{"crate.mtl", "crate.obj"}})) << "its library's picture is unknown";
  EXPECT_TRUE(withoutLibrary.read);

  TexturedModels::Files gltf = TexturedModels::gltfWithBuffer();
  // Here the outcome is reversed: the import fails, yet both names remain because the glTF's own
  // text holds them.
  gltf.erase("spin.bin");
  const Listed withoutBuffer = listed(gltf, "spin.gltf");
  EXPECT_EQ(withoutBuffer.files, (Pairs{{"spin.bin", "spin.gltf"}, {"spin.png", "spin.gltf"}}));
  EXPECT_FALSE(withoutBuffer.read) << "the importer needs the buffer";
}

TEST(ModelNamedFilesTest, nothingIsGuessedFromTheModelsExtension) {
  const Listed figure = listed(TexturedModels::gltfWithDataUris(), "figure.gltf");
  // "figure.bin" is the name one would get by swapping the extension. The buffer is a data URI, so
  // nothing may ask for it.
  for (const std::string& name : figure.asked) EXPECT_NE(name, "figure.bin");
  TexturedModels::Files obj = TexturedModels::objWithLibrary("plain");
  // Cuts the first line, the one that names the library. The rest of the OBJ stays as it was.
  obj["plain.obj"] = obj["plain.obj"].substr(obj["plain.obj"].find('\n') + 1);
  EXPECT_TRUE(listed(obj, "plain.obj").files.empty()) << "an OBJ naming no library has none";
}

TEST(ModelNamedFilesTest, theReadingCountsTheMeshesThatHaveAFaceToDraw) {
  const auto drawable = [](const std::string& name, const std::string& text) {
    const ModelNamedFiles named = listModelNamedFiles(name, asBytes(text), {});
    // -1 marks a model that could not be read, so it cannot be mistaken for one that was read and
    // has nothing to draw. The cast keeps the result signed.
    return named.reading ? static_cast<int>(named.reading.data->drawableMeshes) : -1;
  };
  EXPECT_EQ(drawable("box.glb", TexturedModels::glbWithPicture().at("box.glb")), 1);
  EXPECT_EQ(drawable("notes.obj", "# a comment and nothing else\n# more words\n"), 0);
  // Three vertices without a face still make a readable file, with no mesh counted as drawable.
  EXPECT_EQ(drawable("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n# no face\n"), 0);
}
