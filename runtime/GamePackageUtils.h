#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zorvane3D {

class ZipReader;

// Reads game packages held in memory. Packages come from the network or a
// host: every entry is read under its limit, on the declared size and on the
// bytes inflated, and a refusal is logged as one "GamePackageUtils: " line.
class GamePackageUtils {
 public:
  // What a game package's "meta.json" says; 0 for what it does not.
  struct GamePackage {
    std::int32_t yieldCount = 0;
    std::int32_t compilerVersion = 0;
  };

  // A game package's entries as the runtime takes them.
  struct Contents {
    GamePackage meta;
    // Empty when the package has no "assets.xml".
    std::string assetsXml;
    // The game's Lua text; never empty in an accepted package.
    std::string bytecode;
  };

  // True and `contents` filled when the package is accepted; false after
  // logging why not, with `contents` left empty.
  static bool read(const void* data, std::size_t size, Contents& contents);
  // Reads "meta.json" of an open archive into `package`. A missing entry
  // leaves it unchanged; unreadable metadata is logged and leaves 0 from the
  // first value that could not be taken. False when the entry is over its
  // limit or damaged (logged): the package is refused.
  static bool extractMetaJson(ZipReader& zip, GamePackage& package);
  // The JSON text of "meta.json": each key must hold a whole number within
  // 32 bits (a boolean counts as 0 or 1). False with `error` otherwise.
  static bool parseMetaJson(const std::string& text, GamePackage& package, std::string& error);
};

}  // namespace Zorvane3D
