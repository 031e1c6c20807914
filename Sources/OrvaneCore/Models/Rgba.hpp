#pragma once

namespace orvane {

// A colour in sRGB with opacity, each 0…1; presenters speak in these so they stay free of Qt.
struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  constexpr Rgba withAlpha(double a) const { return {red, green, blue, a}; }
  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace orvane
