/*
 * Maps the stored paper option to a paper and each paper to its page size in 1/96-inch units,
 * derived from its millimetre size. For example, A4 is 794 by 1123.
 */
#include "reports/PaperSize.h"

#include <cmath>

PaperSize PaperSizeFromOption(int value) {
    switch (value) {
        case 1: return PaperSize::Letter;
        case 2: return PaperSize::Legal;
        default: return PaperSize::A4;
    }
}

int MillimetresToPageUnits(double millimetres) { return static_cast<int>(std::lround(millimetres / 25.4 * 96)); }

PageUnits PageUnitsOf(PaperSize paper) {
    switch (paper) {
        case PaperSize::Letter: return {MillimetresToPageUnits(215.9), MillimetresToPageUnits(279.4)};
        case PaperSize::Legal: return {MillimetresToPageUnits(215.9), MillimetresToPageUnits(355.6)};
        // A4, and any value outside the enum, falls through to the A4 size below.
        case PaperSize::A4: break;
    }
    return {MillimetresToPageUnits(210), MillimetresToPageUnits(297)};
}
