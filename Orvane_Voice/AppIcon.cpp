// Writes the launcher icon as SVG: the glyph in the brand's accent on a dark rounded square.

#include "OrvaneCore/Models/OrvaneBrand.hpp"
#include "OrvaneCore/Presentation/OrvaneGlyph.hpp"

#include <cstdio>
#include <fstream>

namespace {

// Maps 0 to 1 onto 0 to 255, rounding to nearest: 0.5 gives 127.5 + 0.5, so 128, written as 80 in
// hex. A value above 1 would need more than two hex digits.
int channel(double value) { return static_cast<int>(value * 255 + 0.5); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane-app-icon OUTPUT.svg\n");
        return 2;
    }
    using namespace orvane;
    constexpr double side = 256;
    // The margin on each side of the glyph, which leaves it a square of 256 - 2 * 56 = 144.
    constexpr double inset = 56;
    std::ofstream out(argv[1]);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    out << "<rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"56\" fill=\"#0e1322\"/>\n";
    const auto& a = OrvaneBrand::accent;
    // Holds '#', six hex digits and the terminating null.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", channel(a.red), channel(a.green), channel(a.blue));
    for (const auto& bar : OrvaneGlyph{OrvaneGlyph::hintAmplitude}.bars(
             {{inset, inset}, {side - 2 * inset, side - 2 * inset}})) {
        out << "<rect x=\"" << bar.rect.minX() << "\" y=\"" << bar.rect.minY() << "\" width=\"" << bar.rect.size.width
            << "\" height=\"" << bar.rect.size.height << "\" rx=\"" << bar.cornerRadius << "\" fill=\"" << colour
            << "\"/>\n";
    }
    out << "</svg>\n";
    // A failed open also ends here: the stream stays failed, the writes do nothing and the exit
    // status is 1.
    return out.good() ? 0 : 1;
}
