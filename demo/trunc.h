// Conversion toward zero to a 16-bit signed integer, as the FPU's 16-bit integer store does
// it with truncation.
// Quirk: a value out of range, or not a number, becomes -32768, as the FPU stored it.
#pragma once

#include <cmath>
#include <cstdint>

inline std::int16_t Trunc16(double v) {
    if (!(v > -32769.0 && v < 32768.0)) {
        return INT16_MIN;
    }
    return static_cast<std::int16_t>(v);
}
