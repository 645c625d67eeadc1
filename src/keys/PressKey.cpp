/*
 * Sends one press of a virtual key as a down event and then an up event, both queued by a single
 * SendInput call.
 */
#include "keys/PressKey.h"

#include "platform/keyboard/Keyboard.h"

namespace AtariModules {

void PressKey(std::uint8_t vk) {
    INPUT inputs[2];
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = vk;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = vk;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, int(sizeof(INPUT)));
}

}  // namespace AtariModules
