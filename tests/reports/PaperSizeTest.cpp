/*
 * Maps paper-size option values to page units; options 7 and -1 fall back to the same size as
 * option 0.
 */
#include <gtest/gtest.h>

#include "reports/PaperSize.h"

TEST(PaperSize, OptionValuesAndPageUnits) {
    struct Case {
        int option;
        int width;
        int height;
    } cases[] = {{0, 794, 1123}, {1, 816, 1056}, {2, 816, 1344}, {7, 794, 1123}, {-1, 794, 1123}};
    for (const Case& c : cases) {
        PageUnits page = PageUnitsOf(PaperSizeFromOption(c.option));
        EXPECT_EQ(page.width, c.width) << c.option;
        EXPECT_EQ(page.height, c.height) << c.option;
    }
}
