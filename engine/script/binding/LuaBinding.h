#pragma once

// The Lua binding layer: how engine classes and functions become Lua types,
// functions and values. Include this header in .cpp files only; class
// headers forward-declare `struct lua_State;` (and include LuaRef.h when they
// keep Lua values such as callbacks).
//
// Design
// ------
// - Small templates over a C core. The templates only deduce signatures and
//   pick a conversion per type (LuaStack.h); every Lua C API call, the
//   metatables, member dispatch and error raising live in a few .cpp files,
//   so lua.h is included by no header and each binding costs little to
//   compile.
// - One userdata layout for every object (LuaBox): a pointer to the object,
//   its class record, an optional shared owner and an optional in-place
//   value. Shared objects (std::shared_ptr, also for enable_shared_from_this
//   classes), Lua-owned values and borrowed pointers (singletons) are the
//   same thing to Lua; each kind is released the right way by __gc.
// - Lua may keep a value longer than any object lives, so a borrowed
//   pointer reaches Lua only for a class that says how long its objects
//   live (LuaLife.h): singletons, or objects with a life token, whose
//   handles are refused as "dead" once the token expires. OGRE's nodes and
//   movable objects keep their token in their own user bindings
//   (LuaOgreLife.h), so a handle dies with the node whoever destroys it.
// - One class record per C++ type (LuaClassInfo) holds the Lua name and the
//   pointer adjustments to declared bases, so a derived object passes as any
//   base, several levels up and across multiple inheritance.
// - Per Lua state, a metatable per class: __index looks up methods, then
//   property getters, then the class's index fallback; __newindex calls the
//   property setter or the new-index fallback, and refuses everything else
//   with an error naming the property. Metatables are hidden from scripts.
// - C boundary rule: Debian's Lua is C, so its errors are longjmps and no
//   C++ exception may pass through it. Each bound function runs in a guard
//   (LuaRaw::invokeGuarded) that catches every exception and raises the Lua
//   error only after the C++ frames are gone. Operations from C++ that can
//   run Lua code (calls, indexing a table with a metatable) run in protected
//   mode and come back as LuaCallResult or LuaError. What remains
//   unprotected is a memory failure of Lua itself while pushing a value.
// - Type checks are strict and the same everywhere (LuaStack.h): an integer
//   parameter takes only a Lua integer in the C++ type's range, never a
//   float such as 2.0 or a boolean; a string parameter only a string; a
//   number parameter any number.
// - Protected calls of stored functions (LuaFunction::call, LuaState::run)
//   use LuaState::tracebackHandler as message handler.
//
// Headers: LuaCore.h (shared types), LuaRef.h (LuaValue, LuaTable,
// LuaFunction), LuaLife.h (lives of borrowed objects), LuaStack.h
// (conversions), LuaFunctionBinding.h (callables), LuaClass.h (usertypes),
// LuaState.h (the state and running code).

#include "engine/script/binding/LuaClass.h"
#include "engine/script/binding/LuaState.h"
