#pragma once

#include <QList>
#include <QQueue>
#include <optional>

#include "platform/CommonDialogs.h"

// Stands in for the dialogs while it lives: each dialog takes the next queued
// answer (a dialog with none queued is cancelled) and the record it was handed
// is kept for the test to read.
class ScriptedCommonDialogs final : public CommonDialogs::Backend {
public:
    struct Shown {
        CommonDialogs::FileDialogKind kind;
        OPENFILENAME record;  // as handed to the dialog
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
    void cancel();
    void fail(std::int32_t extendedError);

    const QList<Shown>& shown() const { return shown_; }
    qsizetype pending() const { return answers_.size(); }

    CommonDialogs::FileDialogOutcome showFileDialog(CommonDialogs::FileDialogKind kind,
                                                    const OPENFILENAME& ofn) override;

private:
    struct Answer {
        CommonDialogs::FileDialogOutcome::Result result;
        QStringList files;
        std::optional<std::int32_t> filterIndex;
        std::optional<bool> readOnly;
        std::int32_t error = 0;
    };

    QQueue<Answer> answers_;
    QList<Shown> shown_;
    CommonDialogs::Backend* previous_;
};
