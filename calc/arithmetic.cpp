// The arithmetic every form calculation shares: whole-dollar rounding,
// percentages of amounts and ratios. Percentages and ratios are worked in
// single precision on purpose: those are the results the returns printed.
#include <cmath>
#include <cstdint>

#include "calc/calc.h"
#include "calc/float_convert.h"
#include "settings/settings.h"

Money round_whole_dollars(Money amount)
{
    // Worked in 64 bits so that the magnitude of the most negative amount
    // exists; the rounded result always fits again.
    int64_t magnitude = amount < 0 ? -static_cast<int64_t>(amount) : amount;
    int64_t remainder = magnitude % 100;
    if (remainder < 50)
        magnitude -= remainder;
    else
        magnitude += 100 - remainder;
    if (magnitude > INT32_MAX)
        magnitude -= 100;
    return static_cast<Money>(amount < 0 ? -magnitude : magnitude);
}

Money round_to_dollars(Money amount)
{
    if (settings.whole_dollars != 'Y')
        return amount;
    return round_whole_dollars(amount);
}

Money percent_of(Money amount, int32_t rate)
{
    const float scale = 0.0001f;
    float p = static_cast<float>(amount) * static_cast<float>(rate) * scale;
    // The half is added in double, as the C of the day promoted float
    // against a double constant.
    double rounded = p > 0 ? static_cast<double>(p) + 0.5 : static_cast<double>(p) - 0.5;
    return round_to_dollars(truncate_to_int32(rounded));
}

int32_t ratio_of(Money part, Money whole)
{
    if (whole == 0)
        return 0;
    float quotient = static_cast<float>(part) / static_cast<float>(whole);
    float shifted = quotient + 0.00005f;
    float hundredths = shifted * 10000.0f;
    return truncate_to_int32(hundredths);
}
