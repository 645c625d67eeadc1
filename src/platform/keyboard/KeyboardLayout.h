#pragma once

#include <QString>

// The keyboard layout the key functions assume: the US layout, whose keys give
// the virtual-key codes their meaning. Shared by the key-string parser, the
// backends and the recorder's readable traces.
namespace KeyboardLayout {

// The virtual key that types a character, with the shift state it needs in the
// high byte (1 Shift, 2 Ctrl, 4 Alt); -1 when no key types it.
int vkScan(char16_t ch);

// The character a key types without modifiers (0 for keys that type none).
char16_t baseChar(int vk);

// The character a key types with Shift held (0 for keys that type none).
char16_t shiftedChar(int vk);

// A key named in braces ("ENTER", "f10", "PgDn" ...), without regard to case;
// 0 when the name is unknown.
int namedKey(const QString& name);

// A readable name for any virtual key: "A", "1", ";", "ENTER", "F10", "Shift".
QString keyName(int vk);

}  // namespace KeyboardLayout
