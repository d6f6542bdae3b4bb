#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D::Fuzz {

// Makes new inputs from a corpus: a random entry changed by a few stacked
// mutations (bit and byte flips, inserts, deletes, duplicated ranges,
// splices with another entry, dictionary tokens). The same seed, corpus and
// dictionary give the same inputs on every run.
class Mutator {
 public:
  Mutator(std::uint64_t seed, std::vector<std::string> corpus, std::vector<std::string> dictionary,
          std::size_t maxLength);

  std::string next();

  // splitmix64: small, fast and the same everywhere, unlike the standard
  // library's distributions.
  std::uint64_t random();
  std::size_t below(std::size_t bound);

 private:
  void mutateOnce(std::string& data);
  void insertBytes(std::string& data, std::size_t at, const std::string& bytes);

  std::uint64_t state;
  std::vector<std::string> corpus;
  std::vector<std::string> dictionary;
  std::size_t maxLength;
};

}  // namespace Zorvane3D::Fuzz
