// The value labels of the toolbar sliders, from the value as stored.

#include "ui/settings/ToolbarValueLabels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quorvel;

namespace {

TEST(ToolbarValueLabels, ReadTheStoredValueWithoutFailingOnForeignOnes)
{
    namespace Labels = ToolbarValueLabels;
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        QString (*label)(double);
        double value;
        const char *text;
    } cases[] = {
        { Labels::percent, 1.15, "115%" },
        { Labels::percent, 0.999, "99%" },
        { Labels::pixelsFromEdge, 30, "30 пикс. от нижней границы" },
        { Labels::pixelsFromEdge, 8.9, "8 пикс. от нижней границы" },
        { Labels::pixelsFromEdge, 1e300, "—" },
        { Labels::pixels, 14, "14 пикс." },
        { Labels::pixels, 13.9999999999, "14 пикс." },
        { Labels::pixels, -infinity, "—" },
        { Labels::seconds, 0.42, "0.42 с" },
        { Labels::seconds, 0.3, "0.30 с" },
        { Labels::seconds, 2.5, "2.50 с" },
        // Hundreds of digits would push the window open: such a value has no label to give.
        { Labels::seconds, 1e300, "—" },
        { Labels::seconds, std::numeric_limits<double>::quiet_NaN(), "—" },
    };
    for (const auto &each : cases)
        EXPECT_EQ(each.label(each.value).toStdString(), std::string(each.text)) << each.value;
}

} // namespace
