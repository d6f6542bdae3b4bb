#pragma once

#include "engine/script/CommandBase.h"

#include <string>
#include <utility>

namespace Zorvane3D {

// `OnConnect` and `OnDisconnect`: a global function, named by a prefix and
// the next id, that runs the element's children under safeCall, registered
// with the session by one of its methods. The session calls it at every
// opening, or every close of an opened connection, until the game stops.
class ConnectionEventParser : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) final;

 protected:
  ConnectionEventParser(std::string variablePrefix, std::string registration)
      : prefix(std::move(variablePrefix)), method(std::move(registration)) {}

 private:
  std::string prefix;
  std::string method;
};

class OnConnectParser final : public ConnectionEventParser {
 public:
  OnConnectParser() : ConnectionEventParser("onConnect", "addOnConnectEvent") {}
};

class OnDisconnectParser final : public ConnectionEventParser {
 public:
  OnDisconnectParser() : ConnectionEventParser("onDisconnect", "addOnDisconnectEvent") {}
};

}  // namespace Zorvane3D
