#pragma once

#include <cstdint>

namespace AtariModules {

// One press of the virtual key vk (down, then up, without the extended-key
// flag) handed to the platform's input queue in a single SendInput call;
// nothing is waited for and the result is not read.
void PressKey(std::uint8_t vk);

}  // namespace AtariModules
