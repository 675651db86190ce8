/*
 * Draws page-name numbers from one 64-bit Mersenne Twister created on first use. RandomNumber
 * gives 1 to n, PadNumber zero-fills the decimal text, and ReplaceRandomNumber puts a padded draw
 * in place of the old number.
 */
#include "core/base/random.h"

#include <chrono>
#include <random>

namespace tovalin {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(
      static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  return gen;
}
}  // namespace

void SeedRandom(std::uint64_t seed) { Generator().seed(seed); }

long RandomNumber(long n) {
  if (n < 1) return 1;
  std::uniform_int_distribution<long> dist(1, n);
  return dist(Generator());
}

std::string PadNumber(long number, int width) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string sign = number < 0 ? "-" : "";
  std::size_t have = sign.size() + digits.size();
  // PadNumber(-7, 4): "7" plus the sign is 2 wide, so two zeros go after the sign, giving "-007".
  if (width > 0 && have < static_cast<std::size_t>(width))
    digits.insert(0, static_cast<std::size_t>(width) - have, '0');
  return sign + digits;
}

std::string ReplaceRandomNumber(const std::string& name, std::string& number) {
  const std::string old = number;
  // A draw is made even when the name does not hold number; number changes only on a hit.
  std::string token = PadNumber(RandomNumber(999999), 6);
  std::size_t at = old.empty() ? std::string::npos : name.find(old);
  if (at == std::string::npos) return {};
  std::string out = name.substr(0, at) + token + name.substr(at + old.size());
  number = token;
  return out;
}

}  // namespace tovalin
