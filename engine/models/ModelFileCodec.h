#pragma once

#include <OgreCodec.h>

#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class ImportedModel;

// The mesh codec of one file extension that Assimp reads: OGRE's mesh
// manager hands it the file's bytes and the mesh to fill when it loads a
// mesh of that extension ("car.obj"). A file Assimp cannot read raises an
// OGRE exception carrying Assimp's message.
class ModelFileCodec : public Ogre::Codec {
 public:
  explicit ModelFileCodec(std::string extension);

  Ogre::String getType() const override { return extension; }
  void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override;
  // The second half of decode: fills `mesh` from what Assimp read of its
  // file, or throws OGRE's exception with Assimp's message.
  void build(const ImportedModel& model, Ogre::Mesh& mesh) const;
  Ogre::String magicNumberToFileExt(const char*, size_t) const override { return {}; }

 private:
  std::string extension;
};

// Registers a codec for every extension Assimp reads, except "mesh" (OGRE's
// own) and any extension another codec already has; unregisters them when
// it goes, which must happen before OGRE's root goes.
class ModelFileCodecs {
 public:
  ModelFileCodecs();
  ~ModelFileCodecs();
  ModelFileCodecs(const ModelFileCodecs&) = delete;
  ModelFileCodecs& operator=(const ModelFileCodecs&) = delete;

  const std::vector<std::unique_ptr<ModelFileCodec>>& registered() const { return codecs; }

 private:
  std::vector<std::unique_ptr<ModelFileCodec>> codecs;
};

}  // namespace Zorvane3D
