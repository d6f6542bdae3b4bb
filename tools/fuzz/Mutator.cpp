#include "tools/fuzz/Mutator.h"

#include <algorithm>

namespace Zorvane3D::Fuzz {

namespace {

constexpr int kMaxStackedMutations = 6;
constexpr std::size_t kMaxInsertedBytes = 8;
// Bytes that tend to sit on a parser's boundaries.
constexpr unsigned char kInterestingBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '\r', '\n', '<', '>', '"',
                                               '&',  ';',  ':',  '=',  '{',  '}',  '[',  ']', '\\', 0xC3};

}  // namespace

Mutator::Mutator(std::uint64_t seed, std::vector<std::string> corpus, std::vector<std::string> dictionary,
                 std::size_t maxLength)
    : state(seed), corpus(std::move(corpus)), dictionary(std::move(dictionary)), maxLength(maxLength) {
  if (this->corpus.empty()) this->corpus.emplace_back();
}

std::uint64_t Mutator::random() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::size_t Mutator::below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound); }

std::string Mutator::next() {
  std::string data = corpus[below(corpus.size())];
  // Now and then an entry goes unchanged, so what the corpus itself
  // exercises is checked too.
  if (below(16) != 0) {
    // Mostly one or two changes: strict formats such as XML reject most
    // inputs that carry more, and the parsers' deeper code is never reached.
    const int count = 1 + static_cast<int>(below(1 + below(kMaxStackedMutations)));
    for (int i = 0; i < count; ++i) mutateOnce(data);
  }
  if (data.size() > maxLength) data.resize(maxLength);
  return data;
}

void Mutator::insertBytes(std::string& data, std::size_t at, const std::string& bytes) {
  if (data.size() >= maxLength) return;
  data.insert(std::min(at, data.size()), bytes.substr(0, maxLength - data.size()));
}

void Mutator::mutateOnce(std::string& data) {
  const std::size_t size = data.size();
  switch (below(10)) {
    case 0:  // flip a bit
      if (size > 0) data[below(size)] ^= static_cast<char>(1u << below(8));
      break;
    case 1:  // set a byte to a random or an interesting value
      if (size > 0) {
        data[below(size)] = below(2) ? static_cast<char>(random())
                                     : static_cast<char>(kInterestingBytes[below(sizeof kInterestingBytes)]);
      }
      break;
    case 2: {  // insert random bytes
      std::string bytes(1 + below(kMaxInsertedBytes), '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      insertBytes(data, below(size + 1), bytes);
      break;
    }
    case 3:  // delete a range
      if (size > 0) {
        const std::size_t at = below(size);
        data.erase(at, 1 + below(std::min<std::size_t>(size - at, 64)));
      }
      break;
    case 4:  // duplicate a range elsewhere
      if (size > 0) {
        const std::size_t at = below(size);
        const std::string range = data.substr(at, 1 + below(std::min<std::size_t>(size - at, 64)));
        insertBytes(data, below(size + 1), range);
      }
      break;
    case 5: {  // splice: this entry's head, another entry's tail
      const std::string& other = corpus[below(corpus.size())];
      data = data.substr(0, below(size + 1)) + other.substr(below(other.size() + 1));
      break;
    }
    case 6:
    case 7:  // insert a dictionary token
      if (!dictionary.empty()) insertBytes(data, below(size + 1), dictionary[below(dictionary.size())]);
      break;
    case 8:  // replace a range by a dictionary token
      if (!dictionary.empty() && size > 0) {
        const std::size_t at = below(size);
        data.erase(at, 1 + below(std::min<std::size_t>(size - at, 16)));
        insertBytes(data, at, dictionary[below(dictionary.size())]);
      }
      break;
    default:  // overwrite a byte with a neighbour's value plus or minus a little
      if (size > 0) {
        const std::size_t at = below(size);
        data[at] = static_cast<char>(data[at] + static_cast<char>(below(7)) - 3);
      }
      break;
  }
}

}  // namespace Zorvane3D::Fuzz
