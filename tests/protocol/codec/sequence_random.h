#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/codec/frame.h"

// A random source that hands out the given values in order, then zeros.
inline RandomSource Sequence(std::vector<uint32_t> values) {
    auto next = std::make_shared<size_t>(0);
    return [values = std::move(values), next] {
        return *next < values.size() ? values[(*next)++] : 0u;
    };
}
