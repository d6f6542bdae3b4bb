#pragma once

#include <OgreCodec.h>

#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

// The mesh codec of one file extension that Assimp reads: OGRE's mesh
// manager hands it the file's bytes and the mesh to fill when it loads a
// mesh of that extension ("car.obj"). The file is read by the model
// importer program, its companions served from the mesh's resource group;
// a file that cannot be read (Assimp refuses it, the importer crashes,
// loops past its limits or replies with records that fail their check)
// raises an OGRE exception whose one-line message names the file. A picture
// inside the file that the importer could not decode is logged, one line
// each, and the model shows without it.
class ModelFileCodec : public Ogre::Codec {
 public:
  explicit ModelFileCodec(std::string extension);

  Ogre::String getType() const override { return extension; }
  void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override;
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
