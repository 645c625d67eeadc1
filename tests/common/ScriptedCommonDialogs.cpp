/*
 * Each confirm, cancel or fail call queues one answer; each show method records the record it was
 * handed, then takes the next answer through next. That helper starts the outcome as cancelled
 * with error 0 and stops there when the queue is empty or holds a cancel or failure, and throws
 * for an answer of another kind. A confirmed outcome is filled from the record's starting values
 * and the default printer, and the test's change runs last. The destructor hands setBackend what
 * the constructor got back from it.
 */
#include "common/ScriptedCommonDialogs.h"

#include <stdexcept>

using CommonDialogs::DialogResult;

ScriptedCommonDialogs::ScriptedCommonDialogs() : previous_(CommonDialogs::setBackend(this)) {}

ScriptedCommonDialogs::~ScriptedCommonDialogs() { CommonDialogs::setBackend(previous_); }

void ScriptedCommonDialogs::confirm(const QString& windowsPath, std::optional<std::int32_t> filterIndex,
                                    std::optional<bool> readOnly) {
    // Filter index and read-only stay unset here; showFileDialog fills them from the dialog's
    // record.
    answers_.enqueue(FileAnswer{{windowsPath}, filterIndex, readOnly});
}

void ScriptedCommonDialogs::confirmMany(const QStringList& windowsPaths) {
    answers_.enqueue(FileAnswer{windowsPaths, {}, {}});
}

void ScriptedCommonDialogs::cancel() { answers_.enqueue(Ended{DialogResult::Cancelled}); }

void ScriptedCommonDialogs::fail(std::int32_t extendedError) {
    answers_.enqueue(Ended{DialogResult::Failed, extendedError});
}

void ScriptedCommonDialogs::confirmColor(std::int32_t rgb, CustomColorsEdit custom) {
    answers_.enqueue(ColorAnswer{true, rgb, std::move(custom)});
}

void ScriptedCommonDialogs::cancelColor(CustomColorsEdit custom) {
    answers_.enqueue(ColorAnswer{false, 0, std::move(custom)});
}

void ScriptedCommonDialogs::confirmFont(std::function<void(CommonDialogs::FontDialogOutcome&)> change) {
    // An empty change becomes a no-op so the show methods can call every answer unchecked; the
    // print and page-setup answers below do the same.
    answers_.enqueue(FontAnswer(change ? std::move(change) : [](auto&) {}));
}

void ScriptedCommonDialogs::confirmPrint(std::function<void(CommonDialogs::PrintDialogOutcome&)> change) {
    answers_.enqueue(PrintAnswer(change ? std::move(change) : [](auto&) {}));
}

void ScriptedCommonDialogs::confirmPageSetup(std::function<void(CommonDialogs::PageSetupOutcome&)> change) {
    answers_.enqueue(PageSetupAnswer(change ? std::move(change) : [](auto&) {}));
}

template <class A, class Outcome>
std::optional<A> ScriptedCommonDialogs::next(Outcome& outcome) {
    // Reset first, so an empty queue reads as Cancelled with error 0 whatever the outcome held.
    outcome.result = DialogResult::Cancelled;
    outcome.error = 0;
    if (answers_.isEmpty()) return std::nullopt;
    Answer answer = answers_.dequeue();
    if (auto* e = std::get_if<Ended>(&answer)) {
        outcome.result = e->result;
        outcome.error = e->error;
        return std::nullopt;
    }
    if (auto* a = std::get_if<A>(&answer)) return std::move(*a);
    // The mismatched answer is already dequeued when this throws, e.g. a queued confirmColor met
    // by a file dialog.
    throw std::logic_error("scripted answer meant for another kind of dialog");
}

CommonDialogs::FileDialogOutcome ScriptedCommonDialogs::showFileDialog(CommonDialogs::FileDialogKind kind,
                                                                       const OPENFILENAME& ofn) {
    shown_.append({kind, ofn});
    CommonDialogs::FileDialogOutcome outcome;
    const std::optional<FileAnswer> answer = next<FileAnswer>(outcome);
    if (!answer) return outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.files = answer->files;
    // Unset values keep the dialog's start: no filter index means initialFilterIndex of the
    // record, no read-only means whether OFN_READONLY was set.
    outcome.filterIndex = answer->filterIndex.value_or(CommonDialogs::initialFilterIndex(ofn));
    outcome.readOnly = answer->readOnly.value_or((ofn.Flags & OFN_READONLY) != 0);
    return outcome;
}

CommonDialogs::ColorDialogOutcome ScriptedCommonDialogs::showColorDialog(const CHOOSECOLOR& cc) {
    std::array<std::int32_t, 16> custom{};
    // Assumes lpCustColors points at 16 values; the outcome starts with them, so a cancel without
    // an edit returns them unchanged.
    std::copy(cc.lpCustColors, cc.lpCustColors + 16, custom.begin());
    shownColors_.append({cc, custom});
    CommonDialogs::ColorDialogOutcome outcome;
    outcome.customColors = custom;
    const std::optional<ColorAnswer> answer = next<ColorAnswer>(outcome);
    if (!answer) return outcome;
    // The edit runs before the confirmed check, so cancelColor changes custom colours while the
    // result stays Cancelled.
    if (answer->custom) answer->custom(outcome.customColors);
    if (answer->confirmed) {
        outcome.result = DialogResult::Confirmed;
        outcome.rgb = answer->rgb;
    }
    return outcome;
}

CommonDialogs::FontDialogOutcome ScriptedCommonDialogs::showFontDialog(const CHOOSEFONT& cf) {
    shownFonts_.append({cf, *cf.lpLogFont});
    // next sets only result and error, so the change sees the dialog's starting font.
    CommonDialogs::FontDialogOutcome outcome = CommonDialogs::initialFont(cf);
    const std::optional<FontAnswer> answer = next<FontAnswer>(outcome);
    if (!answer) return outcome;
    outcome.result = DialogResult::Confirmed;
    (*answer)(outcome);
    return outcome;
}

CommonDialogs::PrintDialogOutcome ScriptedCommonDialogs::showPrintDialog(const PRINTDLG& pd) {
    shownPrints_.append(pd);
    CommonDialogs::PrintDialogOutcome outcome;
    const std::optional<PrintAnswer> answer = next<PrintAnswer>(outcome);
    if (!answer) return outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.printerName = defaultPrinter_;
    outcome.settings = CommonDialogs::defaultDevMode(defaultPrinter_);
    outcome.fromPage = pd.nFromPage;
    outcome.toPage = pd.nToPage;
    if (pd.Flags & PD_PAGENUMS) outcome.range = CommonDialogs::PrintDialogOutcome::Range::Pages;
    // Checked after PD_PAGENUMS, so with both flags the range is Selection; with neither it keeps
    // the outcome's default.
    if (pd.Flags & PD_SELECTION) outcome.range = CommonDialogs::PrintDialogOutcome::Range::Selection;
    outcome.printToFile = pd.Flags & PD_PRINTTOFILE;
    (*answer)(outcome);
    return outcome;
}

CommonDialogs::PageSetupOutcome ScriptedCommonDialogs::showPageSetupDialog(const PAGESETUPDLG& psd) {
    shownPageSetups_.append(psd);
    CommonDialogs::PageSetupOutcome outcome;
    const std::optional<PageSetupAnswer> answer = next<PageSetupAnswer>(outcome);
    if (!answer) return outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.printerName = defaultPrinter_;
    outcome.settings = CommonDialogs::defaultDevMode(defaultPrinter_);
    outcome.margins = psd.rtMargin;
    (*answer)(outcome);
    return outcome;
}
