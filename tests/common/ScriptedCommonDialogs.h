#pragma once

#include <QList>
#include <QQueue>
#include <array>
#include <functional>
#include <optional>
#include <variant>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/CommonDialogsColourFont.h"
#include "platform/ui/CommonDialogsPrint.h"

// Stands in for the dialogs while it lives: each dialog takes the next queued
// answer (a dialog with none queued is cancelled) and the record it was handed
// is kept for the test to read. An answer meant for another kind of dialog
// fails the test with std::logic_error.
class ScriptedCommonDialogs final : public CommonDialogs::Backend {
public:
    struct Shown {
        CommonDialogs::FileDialogKind kind;
        OPENFILENAME record;  // as handed to the dialog
    };
    struct ShownColor {
        CHOOSECOLOR record;
        std::array<std::int32_t, 16> customColors;  // what lpCustColors held
    };
    struct ShownFont {
        CHOOSEFONT record;
        LOGFONT logFont;  // what lpLogFont held
    };

    ScriptedCommonDialogs();
    ~ScriptedCommonDialogs() override;
    ScriptedCommonDialogs(const ScriptedCommonDialogs&) = delete;
    ScriptedCommonDialogs& operator=(const ScriptedCommonDialogs&) = delete;

    // The user confirms these Windows paths. Unless given, the filter entry
    // and the read-only box stay as the dialog started with them.
    void confirm(const QString& windowsPath, std::optional<std::int32_t> filterIndex = {},
                 std::optional<bool> readOnly = {});
    void confirmMany(const QStringList& windowsPaths);
    // Any dialog: the user cancels, or the dialog fails with this code.
    void cancel();
    void fail(std::int32_t extendedError);

    // The user confirms a colour; `custom` (when given) edits the custom
    // colours as the user would. A cancelled colour dialog can edit them too.
    using CustomColorsEdit = std::function<void(std::array<std::int32_t, 16>&)>;
    void confirmColor(std::int32_t rgb, CustomColorsEdit custom = {});
    void cancelColor(CustomColorsEdit custom);
    // The user confirms a font, changed from the one the dialog started with.
    void confirmFont(std::function<void(CommonDialogs::FontDialogOutcome&)> change = {});
    // The user confirms printing on the default printer with its default
    // settings, changed as given.
    void confirmPrint(std::function<void(CommonDialogs::PrintDialogOutcome&)> change = {});
    // The user confirms the page setup; the margins start as handed in.
    void confirmPageSetup(std::function<void(CommonDialogs::PageSetupOutcome&)> change = {});

    // The printer the dialogs start from; empty: there is none.
    void setDefaultPrinter(const QString& name) { defaultPrinter_ = name; }

    const QList<Shown>& shown() const { return shown_; }
    const QList<ShownColor>& shownColors() const { return shownColors_; }
    const QList<ShownFont>& shownFonts() const { return shownFonts_; }
    const QList<PRINTDLG>& shownPrints() const { return shownPrints_; }
    const QList<PAGESETUPDLG>& shownPageSetups() const { return shownPageSetups_; }
    qsizetype pending() const { return answers_.size(); }

    CommonDialogs::FileDialogOutcome showFileDialog(CommonDialogs::FileDialogKind kind,
                                                    const OPENFILENAME& ofn) override;
    CommonDialogs::ColorDialogOutcome showColorDialog(const CHOOSECOLOR& cc) override;
    CommonDialogs::FontDialogOutcome showFontDialog(const CHOOSEFONT& cf) override;
    CommonDialogs::PrintDialogOutcome showPrintDialog(const PRINTDLG& pd) override;
    CommonDialogs::PageSetupOutcome showPageSetupDialog(const PAGESETUPDLG& psd) override;
    QString defaultPrinterName() override { return defaultPrinter_; }

private:
    struct Ended {  // cancelled, or failed with a code
        CommonDialogs::DialogResult result;
        std::int32_t error = 0;
    };
    struct FileAnswer {
        QStringList files;
        std::optional<std::int32_t> filterIndex;
        std::optional<bool> readOnly;
    };
    struct ColorAnswer {
        bool confirmed;
        std::int32_t rgb;
        CustomColorsEdit custom;
    };
    using FontAnswer = std::function<void(CommonDialogs::FontDialogOutcome&)>;
    using PrintAnswer = std::function<void(CommonDialogs::PrintDialogOutcome&)>;
    using PageSetupAnswer = std::function<void(CommonDialogs::PageSetupOutcome&)>;
    using Answer = std::variant<Ended, FileAnswer, ColorAnswer, FontAnswer, PrintAnswer, PageSetupAnswer>;

    // The next answer when it is an A; nullopt, with the outcome's result and
    // error set, when the dialog ends unconfirmed.
    template <class A, class Outcome>
    std::optional<A> next(Outcome& outcome);

    QQueue<Answer> answers_;
    QList<Shown> shown_;
    QList<ShownColor> shownColors_;
    QList<ShownFont> shownFonts_;
    QList<PRINTDLG> shownPrints_;
    QList<PAGESETUPDLG> shownPageSetups_;
    QString defaultPrinter_ = QStringLiteral("Scripted Printer");
    CommonDialogs::Backend* previous_;
};
