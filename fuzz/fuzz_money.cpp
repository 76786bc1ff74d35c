// Money amounts typed or stored as text, under varied regional settings
// (digits 0 to 9; one-byte and multi-byte decimal and thousands symbols).
#include "FuzzInput.h"
#include "format/RegionalSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char* const kSymbols[] = {".", ",", " ", "'", "\xD9\xAB", "\xD9\xAC", "\xC2\xA0", ""};
    RegionalSettings settings;
    settings.currencyDigits = data[0] % 10;
    settings.decimalSymbol = kSymbols[data[1] & 7];
    settings.thousandsSymbol = kSymbols[(data[1] >> 3) & 7];
    settings.currencyOrder = (data[1] >> 6) & 1;
    const std::string_view text = AsText(data + 2, size - 2);
    const Money amount = ParseMoney(settings, text);
    FormatMoney(settings, amount);
    HasDigit(text);
    return 0;
}
