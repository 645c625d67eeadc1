#pragma once

#include "platform/RuntimeError.h"

#include <functional>

// The error number a call raises, 0 when it succeeds.
inline int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}
