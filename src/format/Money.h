#pragma once

#include <cstdint>

// An amount of money as a count of the currency's smallest unit: A currency
// units are stored as A x 10^CurrencyDigits. Never floating point.
using Money = int64_t;

// The bound that typed amounts saturate at and that dialogs refuse to reach:
// 10,000,000 currency units with two digits.
constexpr Money kMoneyBound = 10'000'000'000'000LL;

// Cost of working `seconds` at an hourly rate: seconds x rate / 3600, the
// quotient truncated toward zero.
Money CostOf(int64_t seconds, Money hourlyRate);
