#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/CommonDialogs.h"

// The platform's colour and font dialogs as plain functions over our own
// records, and the system colours. Colours are the platform's RGB values,
// &H00BBGGRR.

struct CHOOSECOLOR {
    std::int32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    std::int32_t hInstance = 0;
    std::int32_t rgbResult = 0;
    std::int32_t* lpCustColors = nullptr;  // 16 values, read and written in place
    std::int32_t Flags = 0;
    std::int32_t lCustData = 0;
    std::intptr_t lpfnHook = 0;
    QString lpTemplateName;
};
constexpr std::int32_t CHOOSECOLOR_SIZE = 36;

constexpr std::int32_t CC_RGBINIT = 0x1;
constexpr std::int32_t CC_FULLOPEN = 0x2;
constexpr std::int32_t CC_PREVENTFULLOPEN = 0x4;
constexpr std::int32_t CC_ENABLEHOOK = 0x10;
constexpr std::int32_t CC_ENABLETEMPLATE = 0x20;
constexpr std::int32_t CC_SOLIDCOLOR = 0x80;
constexpr std::int32_t CC_ANYCOLOR = 0x100;

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    std::int32_t lfHeight = 0;  // negative: character height in pixels
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::array<std::uint8_t, LF_FACESIZE> lfFaceName{};  // ANSI, zero-terminated
};

struct CHOOSEFONT {
    std::int32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    std::int32_t hDC = 0;
    LOGFONT* lpLogFont = nullptr;
    std::int32_t iPointSize = 0;  // tenths of a point
    std::int32_t Flags = 0;
    std::int32_t rgbColors = 0;
    std::int32_t lCustData = 0;
    std::intptr_t lpfnHook = 0;
    QString lpTemplateName;
    std::int32_t hInstance = 0;
    QString lpszStyle;
    std::uint16_t nFontType = 0;
    std::uint16_t alignment = 0;
    std::int32_t nSizeMin = 0;
    std::int32_t nSizeMax = 0;
};
constexpr std::int32_t CHOOSEFONT_SIZE = 60;

constexpr std::int32_t CF_SCREENFONTS = 0x1;
constexpr std::int32_t CF_PRINTERFONTS = 0x2;
constexpr std::int32_t CF_ENABLEHOOK = 0x8;
constexpr std::int32_t CF_ENABLETEMPLATE = 0x10;
constexpr std::int32_t CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr std::int32_t CF_EFFECTS = 0x100;
constexpr std::int32_t CF_APPLY = 0x200;
constexpr std::int32_t CF_LIMITSIZE = 0x2000;

constexpr std::uint16_t BOLD_FONTTYPE = 0x100;
constexpr std::uint16_t ITALIC_FONTTYPE = 0x200;
constexpr std::uint16_t REGULAR_FONTTYPE = 0x400;
constexpr std::uint16_t SCREEN_FONTTYPE = 0x2000;
constexpr std::uint16_t PRINTER_FONTTYPE = 0x4000;

constexpr std::int32_t CDERR_INITIALIZATION = 0x0002;
constexpr std::int32_t CFERR_NOFONTS = 0x2001;
constexpr std::int32_t CFERR_MAXLESSTHANMIN = 0x2002;

// Modal; nonzero when the user confirmed a colour (rgbResult set). The
// custom colours come back as the user left them, also after a cancel.
std::int32_t ChooseColorA(CHOOSECOLOR& cc);

// Modal; nonzero when the user confirmed a font: the LOGFONT, iPointSize,
// nFontType and (with CF_EFFECTS) rgbColors are filled. Sizes are in points
// on a screen of 1440 / Ui::TwipsPerPixel dots per inch.
std::int32_t ChooseFontA(CHOOSEFONT& cf);

// The system colour with the platform's index (0 scroll bar ... 15 button
// face, up to 30); 0 for an index it does not know.
std::int32_t GetSysColor(std::int32_t nIndex);

namespace CommonDialogs {

struct ColorDialogOutcome {
    DialogResult result = DialogResult::Cancelled;
    std::int32_t error = 0;
    std::int32_t rgb = 0;
    std::array<std::int32_t, 16> customColors{};  // as the user left them
};

struct FontDialogOutcome {
    DialogResult result = DialogResult::Cancelled;
    std::int32_t error = 0;
    QString faceName;
    std::int32_t pointSizeTenths = 100;
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t color = 0;  // read only with CF_EFFECTS
};

// The font a CHOOSEFONT starts the dialog with (CF_INITTOLOGFONTSTRUCT),
// as the dialog's answer would give it back unchanged.
FontDialogOutcome initialFont(const CHOOSEFONT& cf);

}  // namespace CommonDialogs
