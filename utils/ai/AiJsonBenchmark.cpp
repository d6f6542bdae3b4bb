// Times the AI services' JSON reader on service replies of growing size: a
// flat list of edit operations (read) and a reply nested far too deeply
// (refused). The time per MB should stay the same as replies grow.
//
//   ZrvAiJsonBenchmark [largest MB, default 16] [runs, default 5]
#include "utils/ai/AiJson.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

std::string operationsReply(std::size_t bytes) {
  std::string text = R"({"success":true,"reply":"Done","changes":[)";
  while (text.size() < bytes) text += R"({"op":"add","parent":"g-1","xml":"<Cube name=\"a\" x=\"1.5\"/>"},)";
  text.back() = ']';
  return text + "}";
}

double medianMs(const std::string& text, int runs, bool& read) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    nlohmann::json value;
    const auto start = std::chrono::steady_clock::now();
    read = AiJson::parse(text, value);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t largestMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("reply                         bytes        median ms   ms per MB\n");
  for (std::size_t mb = 1; mb <= largestMb; mb *= 4) {
    const std::string text = operationsReply(mb << 20);
    bool read = false;
    const double ms = medianMs(text, runs, read);
    std::printf("operations, %-2zu MB %s        %-12zu %-11.1f %.1f\n", mb, read ? "(read)   " : "(REFUSED)",
                text.size(), ms, ms / mb);
  }
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  bool read = true;
  const double ms = medianMs(deep, runs, read);
  std::printf("1,000,000 levels %s     %-12zu %.3f\n", read ? "(READ)   " : "(refused)", deep.size(), ms);
  return 0;
}
