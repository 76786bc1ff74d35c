#pragma once

// Paper of printed and PDF reports, from the "PaperSize" option: 1 Letter,
// 2 Legal, any other value A4.
enum class PaperSize { A4, Letter, Legal };

PaperSize PaperSizeFromOption(int value);

// Pages are laid out in units of 1/96 inch; each side is
// round(millimetres / 25.4 * 96).
struct PageUnits {
    int width = 0;
    int height = 0;
};

PageUnits PageUnitsOf(PaperSize paper);
int MillimetresToPageUnits(double millimetres);
