#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The spread of one figure over repeated runs: min/median/max.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// "min/median/max" with the given precision, e.g. "1.2/1.3/1.5".
inline const char* FormatSpread(const Spread& spread, int precision, char (&text)[64]) {
    std::snprintf(text, sizeof text, "%.*f/%.*f/%.*f", precision, spread.min, precision,
                  spread.median, precision, spread.max);
    return text;
}
