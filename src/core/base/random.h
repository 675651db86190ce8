// Random numbers for page names. One generator, seeded once from the clock;
// tests seed it themselves.
#pragma once

#include <cstdint>
#include <string>

namespace tovalin {

// A whole number from 1 to n (n >= 1); 1 for n below 1.
long RandomNumber(long n);
void SeedRandom(std::uint64_t seed);

// The number in decimal, left-filled with "0" to width (a "-" stays in front).
std::string PadNumber(long number, int width);

// Swaps the first occurrence of number in name for a fresh six-digit token,
// which number then holds; empty text when the name does not hold number.
std::string ReplaceRandomNumber(const std::string& name, std::string& number);

}  // namespace tovalin
