// The asset grids' search filter over 20,000 asset names with a 3-letter
// query, as the asset library runs it every frame while a search is typed.
// Prints the mean time of one call and the matches it found.
// Usage: ZrvAssetSearchBenchmark [calls]
#include "editor/assetlibrary/AssetGridUi.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace Zorvane3D;

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const char* words[] = {"Tree", "rock", "Grass", "wall", "Brick", "sky", "Water", "metal"};
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    names.push_back(std::string(words[i % 8]) + "_" + words[(i / 8) % 8] + "_" + std::to_string(i) + ".png");
  }
  std::size_t matches = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) matches += AssetGridUi::filterBySearch(names, "ReE").size();
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
  std::cout << "filterBySearch over " << names.size() << " names, query \"ReE\": " << micros << " us per call, "
            << matches / calls << " matches\n";
  return 0;
}
