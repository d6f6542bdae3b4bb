// A program that ends with an AI request in flight, for the AI tests. It
// sends one relayed turn to the service (ZRV_API_URL), polls for `--wait-ms`
// milliseconds, lets the AI service go of the client with init(nullptr),
// polls as long again and exits. It prints "callback" when a callback ran.
//
//   ZrvAiExitProbe shared   the program keeps its own share of the client
//   ZrvAiExitProbe sole     the AI service holds the only share
#include "testing/HeadlessOgre.h"
#include "utils/ai/AIChatService.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/net/MyHttpClient.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

using namespace Zorvane3D;

namespace {

void pollFor(MyHttpClient* client, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (client && std::chrono::steady_clock::now() < end) client->pollEvents(10);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "shared" && mode != "sole") {
    std::cerr << "usage: ZrvAiExitProbe shared|sole\n";
    return 2;
  }
  Testing::HeadlessOgre ogre;
  auto client = std::make_shared<MyHttpClient>("Zorvane3D");
  MyHttpClient* const polled = client.get();
  AIChatService& service = AIChatService::getInstance();
  service.init(client);
  if (mode == "sole") client.reset();
  service.sendMessage("", "", "hello", "<Quillmoor3D/>", "", "", "", "",
                      [](bool, const AiChatResponse&, const std::string&) { std::cout << "callback" << std::endl; });
  pollFor(polled, std::chrono::milliseconds(300));
  service.init(nullptr);
  pollFor(client.get(), std::chrono::milliseconds(600));
  std::cout << "exit" << std::endl;
  return 0;
}
