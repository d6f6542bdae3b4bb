// A game package as the runtime receives it from the network or a host: the
// ZIP archive, its entries under their limits and "meta.json". An accepted
// package must hold Lua text within every limit.
#include "runtime/GamePackageUtils.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/export/GamePackage.h"

namespace Zorvane3D::Fuzz {

namespace {

class GamePackageTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    using namespace Zorvane3D::GamePackage;
    GamePackageUtils::Contents contents;
    if (!GamePackageUtils::read(input.data(), input.size(), contents)) {
      if (!contents.bytecode.empty() || !contents.assetsXml.empty()) {
        throw FuzzFailure("a refused package left entries behind");
      }
      return;
    }
    if (input.size() > kMaxPackageBytes) throw FuzzFailure("a package over its limit was taken");
    if (contents.bytecode.empty()) throw FuzzFailure("a package without Lua was taken");
    if (contents.bytecode.size() > kMaxBinDatBytes) throw FuzzFailure("bin.dat passed its limit");
    if (contents.assetsXml.size() > kMaxAssetsXmlBytes) throw FuzzFailure("assets.xml passed its limit");
    if (contents.bytecode.rfind("\x1bLua", 0) == 0) throw FuzzFailure("a binary chunk was taken");
  }
};

}  // namespace

FuzzTargetInfo gamePackageTarget() {
  return {"game-package",
          {"PK\x03\x04", "PK\x01\x02", std::string("PK\x05\x06", 4), GamePackage::kMetaJsonEntry,
           GamePackage::kAssetsXmlEntry, GamePackage::kBinDatEntry,
           "\x1bLua", "\"yieldCount\"", "\"compilerVersion\"", "1e300", "3e9", "1.5", "true", "{", "}",
           std::string("\xff\xff\xff\xff", 4), std::string("\x00\x00\x00\x00", 4), std::string("\x08\x00", 2)},
          [] { return std::make_unique<GamePackageTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
