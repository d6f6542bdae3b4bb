/*
 * Provides the keys, hashers and map types for remembering answers to screen picking questions.
 * One map holds lists of entity names under a pixel, the other a yes or no for a single object.
 * Two questions share an entry only when all their key fields are equal. The keys hold no camera
 * or scene state, so the maps' owner must decide when answers expire.
 */
#pragma once

#include "engine/scene/EntityMaskEnum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class ZrvBase3D;

// One question "which entities lie under this window pixel?".
struct EntitiesUnderScreenPointKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  EntityMaskEnum mask = SceneObject;
  bool precise = false;
  std::uint16_t maxResults = 0;
  bool twoSided = false;

  // A new field joins the comparison by itself but must be added to the hasher by hand; leaving it
  // out there costs collisions, not wrong answers.
  bool operator==(const EntitiesUnderScreenPointKey&) const = default;
};

struct EntitiesUnderScreenPointKeyHasher {
  std::size_t operator()(const EntitiesUnderScreenPointKey& key) const {
    // Signed fields are sign-extended to 64 bits.
    const auto wide = [](std::int64_t value) { return static_cast<std::uint64_t>(value); };
    // The shifts make order count: with the rest equal, x = 1, y = 2 contributes 5 and x = 2, y =
    // 1 contributes 0. Overlaps remain, as x = 2, y = 0 and x = 0, y = 1 both contribute 2, and
    // equality then tells the keys apart.
    return static_cast<std::size_t>(wide(key.x) ^ (wide(key.y) << 1) ^ (wide(key.mask) << 2) ^
                                    (std::uint64_t{key.precise} << 3) ^ (std::uint64_t{key.maxResults} << 4) ^
                                    (std::uint64_t{key.twoSided} << 5));
  }
};

// One question "does this object lie under this window pixel?"; the object
// is compared by identity.
struct ScreenPointEntityKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Used only as an address and not kept alive by the key. An entry should not outlast its object,
  // since a new object at the same address would match it.
  const ZrvBase3D* object = nullptr;
  EntityMaskEnum mask = SceneObject;
  bool precise = false;
  bool twoSided = false;
  std::uint16_t maxNames = 0;

  bool operator==(const ScreenPointEntityKey&) const = default;
};

struct ScreenPointEntityKeyHasher {
  std::size_t operator()(const ScreenPointEntityKey& key) const {
    const auto wide = [](std::int64_t value) { return static_cast<std::uint64_t>(value); };
    // Widened to 64 bits before the shift, so a 32-bit address loses no high bits.
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.object));
    return static_cast<std::size_t>(wide(key.x) ^ (wide(key.y) << 1) ^ (address << 2) ^ (wide(key.mask) << 3) ^
                                    (std::uint64_t{key.precise} << 4) ^ (std::uint64_t{key.twoSided} << 5) ^
                                    (std::uint64_t{key.maxNames} << 6));
  }
};

// Entity names under a point, nearest first.
using EntitiesUnderScreenPointCache =
    std::unordered_map<EntitiesUnderScreenPointKey, std::vector<std::string>, EntitiesUnderScreenPointKeyHasher>;
using IsEntityUnderScreenPointCache = std::unordered_map<ScreenPointEntityKey, bool, ScreenPointEntityKeyHasher>;

}  // namespace Zorvane3D
