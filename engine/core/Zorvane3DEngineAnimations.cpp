// Property animations: numeric fields of Lua tables and objects eased
// toward an end value over time, advanced once per frame while a game
// simulates; and the cached check of a document node's animation names.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/script/AnimatableProperties.h"
#include "engine/script/Transitions.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <lua.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace Zorvane3D {

namespace {

using Completion = std::pair<LuaFunction, LuaTable>;

const void* identityOf(const LuaRef& value) {
  lua_State* L = value.state();
  LuaStackGuard guard(L);
  value.push(L);
  return lua_topointer(L, -1);
}

// The onComplete function of `callbackTable`, or nil when there is none.
LuaFunction completionOf(const LuaTable& callbackTable) {
  if (callbackTable.isNil()) return {};
  const auto onComplete = callbackTable.get<LuaValue>("onComplete");
  if (onComplete.type() != LuaType::Function) return {};
  lua_State* L = onComplete.state();
  LuaStackGuard guard(L);
  onComplete.push(L);
  return LuaFunction(L, -1);
}

}  // namespace

void Zorvane3DEngine::playAnimation(const LuaTable& target, const std::string& property, float endValue,
                                    const std::string& transition, float seconds, int repeatCount,
                                    const LuaTable& callbackTable, int goBack) {
  if (target.isNil() || property.empty()) return;
  const void* identity = identityOf(target);

  LuaValue current;
  if (target.isTableOrObject()) current = target.get<LuaValue>(property);
  if (!isAnimatableValue(current.type())) {
    ZrvLog::message("Property '" + property + "' not found in target object");
    return;
  }
  const float startValue = current.as<float>();

  auto& inner = animations[identity];
  if (auto old = inner.find(property); old != inner.end()) {
    // Replacing an animation finishes it: its onComplete runs now.
    const LuaTable oldCallbackTable = old->second.callbackTable;
    const LuaFunction onComplete = completionOf(oldCallbackTable);
    inner.erase(old);
    if (!onComplete.isNil()) {
      try {
        callScriptCallback(onComplete, oldCallbackTable, "animation onComplete");
      } catch (const std::exception& error) {
        ZrvLog::message(std::string("Error in animation onComplete: ") + error.what());
      }
    }
  }

  AnimationData animation{target,     property,        startValue, endValue, transition,   seconds, 0.0f,
                          repeatCount, 0,              callbackTable, goBack != 0, startValue, false};
  // Looked up again: the onComplete above may have changed the map.
  animations[identity].insert_or_assign(property, std::move(animation));
}

void Zorvane3DEngine::updateAnimations(float frameSeconds) {
  if (!running || paused || animations.empty()) return;

  // The pass walks its own map: Lua run by a property write or a callback
  // may start animations, which land in the member map meanwhile.
  AnimationMap walking = std::move(animations);
  animations.clear();
  const std::uint64_t clearsBefore = animationClears;
  std::vector<Completion> completions;

  const bool advanced = guarded("updateAnimations", [&] {
    for (auto target = walking.begin(); target != walking.end();) {
      auto& inner = target->second;
      for (auto entry = inner.begin(); entry != inner.end();) {
        AnimationData& animation = entry->second;
        animation.elapsed += frameSeconds;
        // A pass of no (or negative) length, or a NaN, ends at once.
        const float ratio = animation.elapsed / animation.seconds;
        const float progress = animation.seconds > 0.0f && ratio <= 1.0f ? ratio : 1.0f;
        const float eased = Transitions::getTransition(animation.transition)(progress);
        const float value = (animation.endValue - animation.startValue) * eased + animation.startValue;
        try {
          animation.target.set(animation.property, static_cast<double>(value));
        } catch (const std::exception& error) {
          ZrvLog::message(std::string("Error updating animated property: ") + error.what());
          entry = inner.erase(entry);
          continue;
        }

        if (animation.elapsed >= animation.seconds) {
          ++animation.repeatIndex;
          if (animation.repeatIndex < animation.repeatCount) {
            animation.elapsed = 0.0f;
          } else if (animation.goBack && !animation.reversing) {
            animation.reversing = true;
            animation.elapsed = 0.0f;
            animation.repeatIndex = 0;
            animation.startValue = animation.endValue;
            animation.endValue = animation.initialValue;
          } else {
            if (auto onComplete = completionOf(animation.callbackTable); !onComplete.isNil()) {
              completions.emplace_back(std::move(onComplete), animation.callbackTable);
            }
            entry = inner.erase(entry);
            continue;
          }
        }
        ++entry;
      }
      target = inner.empty() ? walking.erase(target) : std::next(target);
    }
  });

  if (animationClears != clearsBefore) return;  // the game was torn down meanwhile
  // Back into the member map. One started meanwhile on the same target and
  // property replaced the walked one, which thereby finished.
  for (auto& [identity, inner] : walking) {
    auto& current = animations[identity];
    for (auto& [property, animation] : inner) {
      if (!current.contains(property)) {
        current.emplace(property, std::move(animation));
      } else if (advanced) {
        if (auto onComplete = completionOf(animation.callbackTable); !onComplete.isNil()) {
          completions.emplace_back(std::move(onComplete), animation.callbackTable);
        }
      }
    }
  }
  walking.clear();
  if (!advanced) return;

  for (const auto& [onComplete, callbackTable] : completions) {
    try {
      callScriptCallback(onComplete, callbackTable, "animation onComplete");
    } catch (const std::exception& error) {
      ZrvLog::message(std::string("Error in animation onComplete: ") + error.what());
    }
  }
}

bool Zorvane3DEngine::animationExists(pugi::xml_node& node, const std::string& name) {
  if (!node) return false;
  checkDocumentCaches();
  const std::string key =
      std::to_string(reinterpret_cast<std::intptr_t>(node.internal_object())) + ":" + name;
  if (auto cached = animationExistsCache.find(key); cached != animationExistsCache.end()) return cached->second;

  const std::string wanted = Zorvane3DUtils::toLower(name);
  bool found = false;
  for (const pugi::xml_node animation : node.children("Animation")) {
    if (Zorvane3DUtils::toLower(animation.attribute("name").as_string()).find(wanted) != std::string::npos) {
      found = true;
      break;
    }
  }
  animationExistsCache.emplace(key, found);
  return found;
}

void Zorvane3DEngine::clearAnimations() {
  animations.clear();
  ++animationClears;
}

}  // namespace Zorvane3D
