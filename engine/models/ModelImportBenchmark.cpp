// Times a model file of 200,000 triangles (OBJ and glTF, written here) as a
// game reads it: through the model importer program (its start, Assimp in
// it, the records over the socket pair and their check) and the building of
// the OGRE mesh, against the same reading done in this process (Assimp,
// the conversion to records and the same building), as the engine did it
// before Assimp moved out. The two are timed alternately. Also a second
// object showing the file once its mesh is loaded. Headless, with software
// buffers.
// Usage: ZrvModelImportBenchmark [runs]
#include "engine/core/HeadlessBenchmark.h"
#include "engine/models/ModelFileCodec.h"
#include "engine/models/ModelImport.h"
#include "engine/models/ModelMeshBuilder.h"
#include "engine/models/ModelSideFiles.h"
#include "engine/models/ZrvModelBase.h"
#include "engine/models/importer/ModelFileReader.h"
#include "testing/TempDir.h"
#include "utils/net/Base64.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

using namespace Zorvane3D;
using Benchmark::medianMilliseconds;

// A flat grid of 400 × 250 quads: 200,000 triangles on 100,651 vertices.
constexpr int kColumns = 400;
constexpr int kRows = 250;

// Counts from 0, row by row. A row of 400 quads has 401 vertices, so the first vertex of row 1 is
// 401.
int vertexIndex(int column, int row) { return row * (kColumns + 1) + column; }

std::string gridObj() {
  std::ostringstream obj;
  for (int row = 0; row <= kRows; ++row) {
    for (int column = 0; column <= kColumns; ++column) obj << "v " << column << " " << row << " 0\n";
  }
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // a and b are the quad's lower edge, c and d the upper, numbered from 1 as OBJ does. The
      // first quad has 1, 2, 402 and 403 and gives the faces 1 2 403 and 1 403 402, both facing
      // +z.
      const int a = vertexIndex(column, row) + 1, b = a + 1, c = vertexIndex(column, row + 1) + 1, d = c + 1;
      obj << "f " << a << " " << b << " " << d << "\nf " << a << " " << d << " " << c << "\n";
    }
  }
  return obj.str();
}

// Writes the same grid as gridObj, with the same winding, as one buffer of positions followed by
// indices, so that both formats are timed on equal geometry.
std::string gridGltf() {
  std::string bytes;
  auto append = [&bytes](const auto& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  for (int row = 0; row <= kRows; ++row) {
    for (int column = 0; column <= kColumns; ++column) {
      for (float c : {static_cast<float>(column), static_cast<float>(row), 0.0f}) append(c);
    }
  }
  // A length in bytes, not a count: 100,651 vertices of 12 bytes make 1,207,812. The index view
  // starts there and takes the rest of the buffer.
  const std::size_t positions = bytes.size();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // The grid has more vertices than 16 bits can number, so the indices are 32-bit, as
      // component type 5125 below declares.
      const auto a = static_cast<std::uint32_t>(vertexIndex(column, row)), b = a + 1;
      const auto c = static_cast<std::uint32_t>(vertexIndex(column, row + 1)), d = c + 1;
      for (std::uint32_t i : {a, b, d, a, d, c}) append(i);
    }
  }
  const std::size_t vertices = (kColumns + 1) * (kRows + 1);
  const std::size_t indices = kColumns * kRows * 6;
  std::ostringstream json;
  json << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Grid","mesh":0}],)"
       << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
       << R"("buffers":[{"byteLength":)" << bytes.size() << R"(,"uri":"data:application/octet-stream;base64,)"
       << base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()))
       << R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" << positions
       << R"(},{"buffer":0,"byteOffset":)" << positions << R"(,"byteLength":)" << bytes.size() - positions << "}],"
       << R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" << vertices
       << R"(,"type":"VEC3","min":[0,0,0],"max":[)" << kColumns << "," << kRows << R"(,0]},)"
       << R"({"bufferView":1,"componentType":5125,"count":)" << indices << R"(,"type":"SCALAR"}]})";
  return json.str();
}

class BenchModel : public ZrvModelBase {};

// The model comes back whether or not the file could be shown; report tells by its entity.
std::shared_ptr<BenchModel> showing(const std::string& file) {
  auto model = std::make_shared<BenchModel>();
  model->init();
  model->addToScene(nullptr);
  model->setFileName(file);
  return model;
}

// The steady clock does not jump when the system's time is set.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts a copy, so the caller's runs keep their order. There must be at least one value; of an
// even number the upper middle one is taken, 3 for 1, 2, 3 and 4.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Builds the mesh of `data` under a name of its own and lets it go.
void buildAndDrop(const ModelData& data, int& copy, const std::string& file) {
  // The counter is the caller's, so names go on across both ways of reading: "copy0.grid.obj",
  // then "copy1.grid.obj".
  const std::string name = "copy" + std::to_string(copy++) + "." + file;
  Ogre::MeshPtr mesh = loadMeshFromRecords(data, name, "General");
  // Let go of first, so that this function holds no reference when the manager removes the mesh.
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove(name, "General");
}

// Returns false when the ratio misses its bar.
bool report(const std::string& file, const std::filesystem::path& path, int runs) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  int copy = 0;
  std::vector<double> assimp, conversion, inProcess, child;
  // Each run times both ways in turn, so a slow spell of the machine weighs on both.
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto parsed = start;
    // No companions are passed: neither grid names another file. The first callback marks the end
    // of Assimp's part, the second takes the finished records.
    readModelFile(
        ModelImportPurpose::Mesh, file, bytes.data(), bytes.size(), nullptr,
        modelPictureBudget(ModelImportLimits::current().outputBytes), [&parsed] { parsed = std::chrono::steady_clock::now(); },
        [&](ModelData data) { buildAndDrop(data, copy, file); });
    inProcess.push_back(millisecondsSince(start));
    assimp.push_back(std::chrono::duration<double, std::milli>(parsed - start).count());
    // What is left after Assimp: making the records and building and dropping the mesh. A run of
    // 100 ms with 70 in Assimp counts 30 here.
    conversion.push_back(inProcess.back() - assimp.back());

    start = std::chrono::steady_clock::now();
    const ModelImport imported = importModelFile(file, ModelImportPurpose::Mesh, bytes,
                                                 groupCompanions("General", "ZrvModelImportBenchmark", file));
    // A file that fails to import ends its report and counts as a missed bar.
    if (!imported) {
      std::printf("%-10s %s\n", file.c_str(), imported.error.c_str());
      return false;
    }
    // The same work as in the in-process timing, so the ratio compares only the two ways of
    // reading.
    buildAndDrop(*imported.data, copy, file);
    child.push_back(millisecondsSince(start));
  }

  // Loads the mesh outside any timing, so the calls timed below find it loaded.
  const auto first = showing(file);
  if (!first->getEntity()) {
    std::printf("%-10s cannot be shown\n", file.c_str());
    return false;
  }
  std::vector<std::shared_ptr<BenchModel>> others;
  // The models are kept in a list so that their destruction stays out of the timed call.
  const double second = medianMilliseconds(runs, [&] { others.push_back(showing(file)); });
  for (const auto& other : others) other->clear();
  // Counted on the mesh OGRE holds, not on the input, so the printed line shows what arrived. This
  // needs every submesh to have vertex data of its own.
  std::size_t vertices = 0, triangles = 0;
  const Ogre::MeshPtr& shown = first->getEntity()->getMesh();
  for (unsigned i = 0; i < shown->getNumSubMeshes(); ++i) {
    vertices += shown->getSubMesh(i)->vertexData->vertexCount;
    triangles += shown->getSubMesh(i)->indexData->indexCount / 3;
  }
  // Above 1 means the importer program is slower: 130 ms against 100 gives 1.3, which still meets
  // the bar.
  const double ratio = median(child) / median(inProcess);
  const bool quickConversion = median(conversion) <= median(assimp);
  // A missed bar is printed in capitals. The return below tests the same three limits, so a change
  // to one must be made in both places.
  std::printf(
      "%-10s %10.1f ms %10.1f ms %10.1f ms %12.1f ms %7.2f %10.3f ms   %.1f MB, %zu vertices, %zu triangles; %s %s %s\n",
      file.c_str(), median(assimp), median(conversion), median(inProcess), median(child), ratio, second,
      static_cast<double>(bytes.size()) / 1e6, vertices, triangles, ratio <= 1.3 ? "ratio<=1.3" : "RATIO>1.3",
      quickConversion ? "conversion<=Assimp" : "CONVERSION>ASSIMP", second < 1.0 ? "second<1ms" : "SECOND>=1ms");
  first->clear();
  return ratio <= 1.3 && quickConversion && second < 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number; at least one run is needed, as median reads an
  // element of its list.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Benchmark::HeadlessScene scene("ZrvModelImportBenchmark");
  // Declared after the scene, so it is destroyed first and the codecs are unregistered while OGRE
  // still stands.
  ModelFileCodecs codecs;
  Zorvane3D::Testing::TempDir folder;
  {
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // OGRE is given the folder.
    std::ofstream(folder / "grid.obj") << gridObj();
    std::ofstream(folder / "grid.gltf") << gridGltf();
  }
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");

  std::printf("200,000 triangles, median of %d runs; bars: ratio at most 1.3, conversion no longer than Assimp, "
              "second object under 1 ms\n",
              runs);
  std::printf("%-10s %13s %13s %13s %15s %7s %13s\n", "file", "Assimp", "conversion", "in process",
              "ZrvModelImporter", "ratio", "second object");
  bool met = report("grid.obj", folder / "grid.obj", runs);
  // report stands before met so that the glTF file is timed even when the OBJ file missed a bar.
  met = report("grid.gltf", folder / "grid.gltf", runs) && met;
  Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), "General");
  // 2 covers a missed bar as well as a file that could not be read or shown.
  return met ? 0 : 2;
}
