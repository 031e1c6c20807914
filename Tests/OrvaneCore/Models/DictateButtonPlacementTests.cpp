/*
 * Checks where the floating button is put on the screens and how its stored place is read and
 * written as JSON. A stored point is matched against the list of screen frames and clamped into
 * the first one the button overlaps; with no point or no overlap, the default place in the
 * fallback frame is used. Reading refuses anything but two finite numbers, so a placement decoded
 * from JSON can go straight into that arithmetic.
 */
#include "OrvaneCore/Models/DictateButtonPlacement.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {

// Found by lookup from inside the test macros, so outside the unnamed namespace.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

constexpr Size button{56, 56};
// Covers x 0 to 1440 and y 25 to 900, so a 56-point button fits with its origin up to (1384, 844).
// The default place is 1440 - 56 - 24 = 1360 across and 25 + 24 = 49 up.
const Rect laptop{{0, 25}, {1440, 875}};
// Shares the edge x = 1440 with the laptop and starts below zero. The largest origin that fits is
// 3360 - 56 = 3304 by 855 - 56 = 799.
const Rect external{{1440, -200}, {1920, 1055}};

TEST(DictateButtonPlacement, ResolvedOriginTable)
{
    struct Case {
        const char* name;
        std::optional<Point> stored;
        std::vector<Rect> frames;
        Point expected;
    } cases[] = {
        {"nothing stored: 24 in from the fallback's lower right", std::nullopt, {laptop}, {1360, 49}},
        {"inside its screen: kept", Point{300, 400}, {laptop}, {300, 400}},
        {"half off the right edge: pulled in to meet maxX", Point{1412, 400}, {laptop}, {1384, 400}},
        {"below the visible frame: raised onto it", Point{300, 0}, {laptop}, {300, 25}},
        {"on the second screen: clamped into that one", Point{3350, 830}, {laptop, external}, {3304, 799}},
        {"screen gone: the default place", Point{3000, 400}, {laptop}, {1360, 49}},
        {"touching an edge only does not count", Point{1440, 400}, {laptop}, {1360, 49}},
        {"no screens at all: the default place", Point{300, 400}, {}, {1360, 49}},
        {"over two screens: the first in the list wins", Point{1420, 400}, {laptop, external}, {1384, 400}},
        {"over two screens, other order", Point{1420, 400}, {external, laptop}, {1440, 400}},
    };
    for (const auto& c : cases) {
        const DictateButtonPlacement placement{c.stored};
        // At x = 1420 the button has 20 points on the laptop and 36 on the external screen, yet
        // list order decides, not the larger share.
        EXPECT_EQ(placement.resolvedOrigin(button, c.frames, laptop), c.expected) << c.name;
    }
}

TEST(DictateButtonPlacement, ClampIntoAFrameSmallerThanTheButtonGivesItsLowerLeftCorner)
{
    EXPECT_EQ(DictateButtonPlacement::clamp({500, 500}, button, Rect{{10, 20}, {40, 30}}), (Point{10, 20}));
    // With no screen at all the fallback is the zero rectangle.
    EXPECT_EQ(DictateButtonPlacement::defaultOrigin(Rect{}, 56), (Point{-80, 24}));
}

TEST(DictateButtonPlacementJson, RoundTripsAndRefusesWhatIsNotTwoFiniteNumbers)
{
    EXPECT_EQ(toJson(DictateButtonPlacement{}), Json::object());
    const auto stored = json::decode<DictateButtonPlacement>(*json::parse(R"({"origin":[812.5,40],"other":1})"));
    ASSERT_TRUE(stored);
    // The unknown key is skipped on reading and is not written back below.
    EXPECT_EQ(stored->origin, (Point{812.5, 40}));
    EXPECT_EQ(json::dumpCompact(toJson(*stored)).value_or(""), R"({"origin":[812.5,40]})");

    for (const char* text : {R"({"origin":[1]})", R"({"origin":[1,2,3]})", R"({"origin":"1,2"})",
                             R"({"origin":[1,null]})", R"([])"}) {
        const auto value = json::parse(text);
        // Tells text that is no JSON at all from valid JSON of the wrong shape, which is what the
        // next check is about.
        ASSERT_TRUE(value) << text;
        EXPECT_FALSE(json::decode<DictateButtonPlacement>(*value)) << text;
    }
    // A value built in memory can hold what JSON text cannot.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(json::decode<DictateButtonPlacement>(Json{{"origin", Json::array({inf, 2.0})}}));
    EXPECT_FALSE(json::decode<DictateButtonPlacement>(Json{{"origin", Json::array({1.0, -inf})}}));
}

} // namespace
} // namespace orvane
