/*
 * Implements the print and page-setup entry points over the dialog backend, along with handles to
 * movable memory and printer device contexts, both kept in file-level hash tables. PrintDlgA and
 * PageSetupDlgA check the record size, refuse hook and template flags, ask backend() for an
 * outcome and write the choice back into the caller's record. They store the chosen DEVMODE as a
 * byte image in a fresh handle from GlobalAllocCopy. Callers read that image with GlobalLock and
 * devModeFromBytes and release it with GlobalFree; printer DCs come from createPrinterDC and are
 * released with DeleteDC.
 */
#include "platform/ui/CommonDialogsPrint.h"

#include <QHash>
#include <cstring>

#include "platform/ui/CommonDialogsAnsi.h"

namespace {

using CommonDialogs::DialogResult;

// One movable block: its bytes and a lock count. GlobalLock raises the count and GlobalUnlock
// lowers it, while GlobalFree removes the block whatever the count.
struct Block {
    QByteArray bytes;
    int locks = 0;
};

QHash<std::int32_t, Block> blocks;
// Each allocation takes the next value (0x10000, 0x10008, ...), and freed handles are not given
// out again.
std::int32_t nextBlock = 0x10000;
QHash<std::int32_t, QString> printerDCs;  // device contexts and their printers
std::int32_t nextDC = 0x20000;

// Records the extended error and returns 0, which is the dialog functions' failure value.
std::int32_t fail(std::int32_t code) {
    CommonDialogs::setExtendedError(code);
    return 0;
}

// Little-endian fields of the byte image.
class ImageWriter {
public:
    explicit ImageWriter(QByteArray& image) : image_(image) {}
    // Always writes exactly size bytes: the ANSI text cut to size, then NUL padding. For example,
    // "HP" with size 32 gives 2 bytes and 30 NULs.
    void text(const QString& value, int size) {
        const QByteArray bytes = CommonDialogs::toAnsi(value).left(size);
        image_.append(bytes);
        image_.append(QByteArray(size - bytes.size(), '\0'));
    }
    void i16(std::int16_t value) { put(static_cast<std::uint16_t>(value), 2); }
    void i32(std::int32_t value) { put(static_cast<std::uint32_t>(value), 4); }

private:
    void put(std::uint32_t value, int size) {
        // Writes the lowest byte first, so i16 0x1234 appends 0x34 and then 0x12.
        for (int i = 0; i < size; ++i) image_.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    QByteArray& image_;
};

class ImageReader {
public:
    explicit ImageReader(const QByteArray& image) : image_(image) {}
    QString text(int size) { return CommonDialogs::fromAnsi(image_.mid(take(size), size)); }
    std::int16_t i16() { return static_cast<std::int16_t>(get(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(get(4)); }

private:
    // Moves the cursor on and returns where the field started, so fields are read strictly in call
    // order.
    qsizetype take(int size) {
        const qsizetype at = at_;
        at_ += size;
        return at;
    }
    std::uint32_t get(int size) {
        const qsizetype at = take(size);
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= std::uint32_t(static_cast<std::uint8_t>(image_.at(at + i))) << (8 * i);
        return value;
    }
    const QByteArray& image_;
    qsizetype at_ = 0;
};

// Hooks and templates are platform code; nothing here can run them.
std::int32_t checkHooks(std::int32_t flags, std::int32_t hooks, std::int32_t templates) {
    // Hooks are checked before templates, so with both set the error is CDERR_NOHOOK.
    if (flags & hooks) return CDERR_NOHOOK;
    if (flags & templates) return CDERR_NOTEMPLATE;
    return 0;
}

}  // namespace

std::int32_t PrintDlgA(PRINTDLG& pd) {
    // Clears any earlier extended error, so a cancel reads back as 0.
    CommonDialogs::setExtendedError(0);
    if (pd.lStructSize != PRINTDLG_SIZE) return fail(CDERR_STRUCTSIZE);
    if (const std::int32_t error = checkHooks(pd.Flags, PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK,
                                              PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE))
        return fail(error);

    const CommonDialogs::PrintDialogOutcome chosen = CommonDialogs::backend().showPrintDialog(pd);
    if (chosen.result == DialogResult::Failed) return fail(chosen.error);
    if (chosen.result != DialogResult::Confirmed) return 0;

    using Range = CommonDialogs::PrintDialogOutcome::Range;
    // Clears the range and print-to-file bits first, so only this choice's bits remain; with
    // Range::All neither range bit is set.
    pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
    if (chosen.range == Range::Pages) {
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = chosen.fromPage;
        pd.nToPage = chosen.toPage;
    } else if (chosen.range == Range::Selection) {
        pd.Flags |= PD_SELECTION;
    }
    if (chosen.printToFile) pd.Flags |= PD_PRINTTOFILE;
    // Each confirm allocates a new handle and overwrites whatever hDevMode the caller passed in.
    pd.hDevMode = GlobalAllocCopy(CommonDialogs::devModeBytes(chosen.settings));
    pd.hDC = (pd.Flags & PD_RETURNDC) ? CommonDialogs::createPrinterDC(chosen.printerName) : 0;
    // Copies and collation are the settings' business unless asked otherwise.
    const bool inSettings = pd.Flags & PD_USEDEVMODECOPIESANDCOLLATE;
    // With PD_USEDEVMODECOPIESANDCOLLATE, nCopies reads 1 and PD_COLLATE is left as the caller set
    // it. Otherwise dmCopies 3 with dmCollate 1 gives nCopies 3 and sets PD_COLLATE.
    pd.nCopies = inSettings ? 1 : static_cast<std::uint16_t>(chosen.settings.dmCopies);
    if (!inSettings && chosen.settings.dmCollate == DMCOLLATE_TRUE)
        pd.Flags |= PD_COLLATE;
    else if (!inSettings)
        pd.Flags &= ~PD_COLLATE;
    return 1;
}

std::int32_t PageSetupDlgA(PAGESETUPDLG& psd) {
    CommonDialogs::setExtendedError(0);
    if (psd.lStructSize != PAGESETUPDLG_SIZE) return fail(CDERR_STRUCTSIZE);
    if (const std::int32_t error = checkHooks(psd.Flags, PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGEPAINTHOOK,
                                              PSD_ENABLEPAGESETUPTEMPLATE))
        return fail(error);

    const CommonDialogs::PageSetupOutcome chosen = CommonDialogs::backend().showPageSetupDialog(psd);
    if (chosen.result == DialogResult::Failed) return fail(chosen.error);
    if (chosen.result != DialogResult::Confirmed) return 0;

    psd.rtMargin = chosen.margins;
    // Raises each margin to its own minimum separately; for example, a left margin of 250 with a
    // minimum of 500 becomes 500, while larger margins are kept.
    if (psd.Flags & PSD_MINMARGINS) {
        psd.rtMargin.left = qMax(psd.rtMargin.left, psd.rtMinMargin.left);
        psd.rtMargin.top = qMax(psd.rtMargin.top, psd.rtMinMargin.top);
        psd.rtMargin.right = qMax(psd.rtMargin.right, psd.rtMinMargin.right);
        psd.rtMargin.bottom = qMax(psd.rtMargin.bottom, psd.rtMinMargin.bottom);
    }
    psd.ptPaperSize = chosen.paperSize;
    psd.hDevMode = GlobalAllocCopy(CommonDialogs::devModeBytes(chosen.settings));
    return 1;
}

std::int32_t GlobalAllocCopy(const QByteArray& bytes) {
    const std::int32_t handle = nextBlock;
    nextBlock += 8;
    blocks.insert(handle, {bytes, 0});
    return handle;
}

void* GlobalLock(std::int32_t hMem) {
    const auto it = blocks.find(hMem);
    if (it == blocks.end()) return nullptr;
    ++it->locks;
    return it->bytes.data();
}

std::int32_t GlobalUnlock(std::int32_t hMem) {
    const auto it = blocks.find(hMem);
    // Returns the remaining lock count, so 0 means unlocked; an unknown handle or one that is not
    // locked also gives 0.
    if (it == blocks.end() || it->locks == 0) return 0;
    return --it->locks;
}

// A second free of the same handle finds nothing and returns the handle.
std::int32_t GlobalFree(std::int32_t hMem) { return blocks.remove(hMem) ? 0 : hMem; }

void RtlMoveMemory(void* destination, const void* source, std::size_t length) {
    std::memmove(destination, source, length);
}

std::int32_t DeleteDC(std::int32_t hdc) { return printerDCs.remove(hdc) ? 1 : 0; }

namespace CommonDialogs {

QByteArray devModeBytes(const DEVMODE& dm) {
    QByteArray image;
    // The field order must match devModeFromBytes exactly: 32 + 4×2 + 4 + 13×2 + 32 + 2 + 5×4 =
    // 124 bytes, which is DEVMODE_SIZE.
    image.reserve(DEVMODE_SIZE);
    ImageWriter w(image);
    w.text(dm.dmDeviceName, CCHDEVICENAME);
    for (std::int16_t v : {dm.dmSpecVersion, dm.dmDriverVersion, dm.dmSize, dm.dmDriverExtra}) w.i16(v);
    w.i32(dm.dmFields);
    for (std::int16_t v : {dm.dmOrientation, dm.dmPaperSize, dm.dmPaperLength, dm.dmPaperWidth, dm.dmScale,
                           dm.dmCopies, dm.dmDefaultSource, dm.dmPrintQuality, dm.dmColor, dm.dmDuplex,
                           dm.dmYResolution, dm.dmTTOption, dm.dmCollate})
        w.i16(v);
    w.text(dm.dmFormName, CCHDEVICENAME);
    w.i16(dm.dmLogPixels);
    for (std::int32_t v :
         {dm.dmBitsPerPel, dm.dmPelsWidth, dm.dmPelsHeight, dm.dmDisplayFlags, dm.dmDisplayFrequency})
        w.i32(v);
    return image;
}

DEVMODE devModeFromBytes(const void* bytes, std::size_t length) {
    // Copies at most DEVMODE_SIZE bytes into a zeroed image, so a short source reads as zeros past
    // its end and any extra bytes are ignored.
    QByteArray image(DEVMODE_SIZE, '\0');
    std::memcpy(image.data(), bytes, qMin<std::size_t>(length, DEVMODE_SIZE));
    ImageReader r(image);
    DEVMODE dm;
    dm.dmDeviceName = r.text(CCHDEVICENAME);
    for (std::int16_t* f : {&dm.dmSpecVersion, &dm.dmDriverVersion, &dm.dmSize, &dm.dmDriverExtra})
        *f = r.i16();
    dm.dmFields = r.i32();
    for (std::int16_t* f : {&dm.dmOrientation, &dm.dmPaperSize, &dm.dmPaperLength, &dm.dmPaperWidth,
                            &dm.dmScale, &dm.dmCopies, &dm.dmDefaultSource, &dm.dmPrintQuality, &dm.dmColor,
                            &dm.dmDuplex, &dm.dmYResolution, &dm.dmTTOption, &dm.dmCollate})
        *f = r.i16();
    dm.dmFormName = r.text(CCHDEVICENAME);
    dm.dmLogPixels = r.i16();
    for (std::int32_t* f :
         {&dm.dmBitsPerPel, &dm.dmPelsWidth, &dm.dmPelsHeight, &dm.dmDisplayFlags, &dm.dmDisplayFrequency})
        *f = r.i32();
    return dm;
}

QString fixedName(const QString& name) {
    // Keeps room for one NUL: a 40-byte name keeps its first 31 bytes plus one NUL, and a 5-byte
    // name gets 27 NULs.
    const QByteArray bytes = toAnsi(name).left(CCHDEVICENAME - 1);
    return fromAnsi(bytes + QByteArray(CCHDEVICENAME - bytes.size(), '\0'));
}

DEVMODE defaultDevMode(const QString& printerName) {
    DEVMODE dm;
    dm.dmDeviceName = fixedName(printerName);
    dm.dmFormName = fixedName(QString());
    dm.dmSpecVersion = 0x0320;
    dm.dmSize = DEVMODE_SIZE;
    // Only these fields are marked as set; dmCollate stays 0, so the copies are not collated.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLLATE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_LETTER;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 300;
    dm.dmYResolution = 300;
    return dm;
}

std::int32_t createPrinterDC(const QString& printerName) {
    // DCs are numbered 0x20000, 0x20004, ..., each remembering the printer it was made for.
    const std::int32_t hdc = nextDC;
    nextDC += 4;
    printerDCs.insert(hdc, printerName);
    return hdc;
}

bool isPrinterDC(std::int32_t hdc) { return printerDCs.contains(hdc); }

}  // namespace CommonDialogs
