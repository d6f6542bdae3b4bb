/*
 * Checks the mutator through fixed seeds, so a result repeats on every run.
 */
#include "tools/fuzz/Mutator.h"

#include <gtest/gtest.h>

#include <set>

using Zorvane3D::Fuzz::Mutator;

namespace {

// Each call builds a fresh Mutator, so its random state restarts at the seed.
std::vector<std::string> inputs(std::uint64_t seed, std::size_t count, std::size_t maxLength = 64) {
  Mutator mutator(seed, {"<a b=\"1\"/>", "{\"k\":[1,2]}"}, {"TOKEN"}, maxLength);
  std::vector<std::string> made;
  for (std::size_t i = 0; i < count; ++i) made.push_back(mutator.next());
  return made;
}

TEST(Mutator, theSameSeedMakesTheSameInputsAndAnotherSeedOthers) {
  EXPECT_EQ(inputs(42, 200), inputs(42, 200));
  EXPECT_NE(inputs(42, 200), inputs(43, 200));
}

TEST(Mutator, inputsVaryStayUnderTheLimitAndUseTheDictionary) {
  // The longer corpus entry has 11 bytes, so a limit of 16 still fits the whole 5-byte token.
  const auto made = inputs(1, 2000, 16);
  const std::set<std::string> distinct(made.begin(), made.end());
  EXPECT_GT(distinct.size(), 1000u);
  bool tokenSeen = false;
  for (const auto& input : made) {
    EXPECT_LE(input.size(), 16u);
    tokenSeen = tokenSeen || input.find("TOKEN") != std::string::npos;
  }
  EXPECT_TRUE(tokenSeen);
}

TEST(Mutator, anEmptyCorpusStillGivesInputs) {
  Mutator mutator(5, {}, {}, 32);
  bool nonEmpty = false;
  // From an empty entry with no dictionary only the random-byte insertion, one case in ten, adds
  // anything, hence many tries.
  for (int i = 0; i < 100; ++i) nonEmpty = nonEmpty || !mutator.next().empty();
  EXPECT_TRUE(nonEmpty);
}

}  // namespace
