#include "platform/keyboard/KeyboardLayout.h"

#include "platform/keyboard/Keyboard.h"

namespace KeyboardLayout {
namespace {

struct Punctuation {
    int vk;
    char16_t plain;
    char16_t shifted;
};

// The keys outside letters and digits that type characters.
constexpr Punctuation kPunctuation[] = {
    {VK_SPACE, u' ', 0},        {VK_OEM_1, u';', u':'},     {VK_OEM_PLUS, u'=', u'+'},
    {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'},
    {VK_OEM_2, u'/', u'?'},     {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},
    {VK_OEM_5, u'\\', u'|'},    {VK_OEM_6, u']', u'}'},     {VK_OEM_7, u'\'', u'"'},
};

constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

struct Named {
    const char* name;
    int vk;
};

// Key names in braces, as the platform's key-string notation knows them.
constexpr Named kNames[] = {
    {"BACKSPACE", VK_BACK},   {"BS", VK_BACK},           {"BKSP", VK_BACK},         {"BREAK", VK_CANCEL},
    {"CAPSLOCK", VK_CAPITAL}, {"DELETE", VK_DELETE},     {"DEL", VK_DELETE},        {"DOWN", VK_DOWN},
    {"END", VK_END},          {"ENTER", VK_RETURN},      {"ESC", VK_ESCAPE},        {"HELP", VK_HELP},
    {"HOME", VK_HOME},        {"INSERT", VK_INSERT},     {"INS", VK_INSERT},        {"LEFT", VK_LEFT},
    {"NUMLOCK", VK_NUMLOCK},  {"PGDN", VK_NEXT},         {"PGUP", VK_PRIOR},        {"PRTSC", VK_SNAPSHOT},
    {"RIGHT", VK_RIGHT},      {"SCROLLLOCK", VK_SCROLL}, {"TAB", VK_TAB},           {"UP", VK_UP},
    {"ADD", VK_ADD},          {"SUBTRACT", VK_SUBTRACT}, {"MULTIPLY", VK_MULTIPLY}, {"DIVIDE", VK_DIVIDE},
};

constexpr Named kOtherNames[] = {
    {"Shift", VK_SHIFT},   {"Ctrl", VK_CONTROL},  {"Alt", VK_MENU},       {"PAUSE", VK_PAUSE},
    {"LShift", VK_LSHIFT}, {"RShift", VK_RSHIFT}, {"LCtrl", VK_LCONTROL}, {"RCtrl", VK_RCONTROL},
    {"LAlt", VK_LMENU},    {"RAlt", VK_RMENU},    {"LWIN", VK_LWIN},      {"RWIN", VK_RWIN},
};

}  // namespace

int vkScan(char16_t ch) {
    if (ch >= u'a' && ch <= u'z') return 'A' + (ch - u'a');
    if (ch >= u'A' && ch <= u'Z') return 0x100 | ('A' + (ch - u'A'));
    if (ch >= u'0' && ch <= u'9') return '0' + (ch - u'0');
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == ch) return 0x100 | ('0' + d);
    for (const Punctuation& p : kPunctuation) {
        if (p.plain == ch) return p.vk;
        if (p.shifted != 0 && p.shifted == ch) return 0x100 | p.vk;
    }
    switch (ch) {
        case u'\b':
            return VK_BACK;
        case u'\t':
            return VK_TAB;
        case u'\r':
            return VK_RETURN;
        case u'\n':
            return 0x200 | VK_RETURN;  // Ctrl+Enter, as the platform answers
        case 0x1B:
            return VK_ESCAPE;
        default:
            return -1;
    }
}

char16_t baseChar(int vk) {
    if (vk >= 'A' && vk <= 'Z') return char16_t(u'a' + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return char16_t(vk);
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return p.plain;
    return 0;
}

char16_t shiftedChar(int vk) {
    if (vk >= 'A' && vk <= 'Z') return char16_t(vk);
    if (vk >= '0' && vk <= '9') return kShiftedDigits[vk - '0'];
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return p.shifted ? p.shifted : p.plain;
    return 0;
}

int namedKey(const QString& name) {
    for (const Named& n : kNames)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.vk;
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == u'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16 && name.at(1) != u'+' && name.at(1) != u'-') return VK_F1 + n - 1;
    }
    return 0;
}

QString keyName(int vk) {
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(vk));
    if (vk >= VK_F1 && vk <= VK_F24) return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    for (const Named& n : kOtherNames)
        if (n.vk == vk) return QLatin1String(n.name);
    if (vk == VK_RETURN) return QStringLiteral("ENTER");
    if (vk == VK_SPACE) return QStringLiteral("SPACE");
    if (const char16_t c = baseChar(vk)) return QString(QChar(c));
    for (const Named& n : kNames)
        if (n.vk == vk) return QLatin1String(n.name);
    return QStringLiteral("VK%1").arg(vk);
}

}  // namespace KeyboardLayout
