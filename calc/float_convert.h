// Single-precision steps and the truncation of floating-point results toward
// zero into 32-bit integers.
//
// Amounts are not checked for overflow anywhere in the calculation, so a
// result outside the 32-bit range is held at the nearest end of the range
// instead of being left undefined.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t truncate_to_int32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A product rounded to single precision before anything is added to it: a
// compiler allowed to fuse multiply and add would otherwise skip the rounding
// the printed results of 1991 went through.
inline float single_product(float a, float b)
{
    volatile float product = a * b;
    return product;
}
