// A fresh process for the account tests.
//
//   ZrvSavedSessionProbe addresses   prints the service base URL and relay URL
//   ZrvSavedSessionProbe restore     restores the saved session as a program
//                                    start does; prints the outcome, the user,
//                                    then every log line prefixed "log: "
//
// Exits 0 when the command succeeded.
#include "testing/HeadlessOgre.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/MyHttpClient.h"

#include <chrono>
#include <clocale>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using namespace Zorvane3D;

namespace {

int restore() {
  Testing::HeadlessOgre ogre;
  auto client = std::make_shared<MyHttpClient>("Zorvane3D");
  AuthenticationManager& account = AuthenticationManager::getInstance();
  account.init(client);
  std::optional<std::pair<bool, std::string>> outcome;
  account.loadSavedToken([&](bool success, const std::string& message) { outcome.emplace(success, message); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!outcome && std::chrono::steady_clock::now() < deadline) {
    client->pollEvents(14);
  }
  if (!outcome) {
    std::cout << "no outcome\n";
    return 1;
  }
  std::cout << (outcome->first ? "ok" : "failed") << " " << outcome->second << "\n";
  std::cout << "user " << account.getUserId() << " " << account.getUsername() << "\n";
  for (const std::string& line : ogre.log().lines()) std::cout << "log: " << line << "\n";
  return outcome->first ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "addresses") {
    std::cout << ApiConfig::getApiBaseUrl() << "\n" << ApiConfig::getRelayBaseUrl() << "\n";
    return 0;
  }
  if (command == "restore") {
    return restore();
  }
  std::cerr << "usage: ZrvSavedSessionProbe addresses|restore\n";
  return 2;
}
