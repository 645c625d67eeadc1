#include "platform/keyboard/KeyboardBackend.h"

// Built without X11: keys can only be recorded.
std::shared_ptr<KeyboardBackend> KeyboardHost::makeX11Backend(const QByteArray&) { return nullptr; }
