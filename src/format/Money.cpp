#include "format/Money.h"

#include <limits>

Money CostOf(int64_t seconds, Money hourlyRate) {
    // Rates read from files may be as large as a 64-bit value; the product is
    // taken in 128 bits and the cost saturates instead of wrapping.
    __int128 cost = static_cast<__int128>(seconds) * hourlyRate / 3600;
    if (cost > std::numeric_limits<Money>::max()) return std::numeric_limits<Money>::max();
    if (cost < std::numeric_limits<Money>::min()) return std::numeric_limits<Money>::min();
    return static_cast<Money>(cost);
}
