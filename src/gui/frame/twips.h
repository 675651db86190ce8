// Twips, the unit the windows are laid out in, and the pixels they are shown in.
#pragma once

namespace tovalin {

// The screen here has 15 twips to the pixel.
inline constexpr int kTwipsPerPixel = 15;

// twips in whole pixels, to the nearest one (a half away from zero), so a
// place that lies between two pixels takes the nearer.
constexpr int TwipsToPixels(double twips) {
  const double pixels = twips / kTwipsPerPixel;
  return static_cast<int>(pixels < 0 ? pixels - 0.5 : pixels + 0.5);
}

}  // namespace tovalin
