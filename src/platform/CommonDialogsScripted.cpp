/*
 * Queues scripted answers for the file dialogs and hands them out one per dialog, in the order
 * they were queued. The constructor installs this object as the dialogs' backend and the
 * destructor restores the backend it replaced, so instances must end in the reverse order of their
 * creation.
 */
#include "platform/CommonDialogsScripted.h"

using CommonDialogs::FileDialogOutcome;

ScriptedCommonDialogs::ScriptedCommonDialogs() : previous_(CommonDialogs::setBackend(this)) {}

ScriptedCommonDialogs::~ScriptedCommonDialogs() { CommonDialogs::setBackend(previous_); }

void ScriptedCommonDialogs::confirm(const QString& windowsPath, std::optional<std::int32_t> filterIndex,
                                    std::optional<bool> readOnly) {
    answers_.enqueue({FileDialogOutcome::Result::Confirmed, {windowsPath}, filterIndex, readOnly});
}

void ScriptedCommonDialogs::confirmMany(const QStringList& windowsPaths) {
    answers_.enqueue({FileDialogOutcome::Result::Confirmed, windowsPaths, {}, {}});
}

void ScriptedCommonDialogs::cancel() { answers_.enqueue({FileDialogOutcome::Result::Cancelled, {}, {}, {}}); }

void ScriptedCommonDialogs::fail(std::int32_t extendedError) {
    answers_.enqueue({FileDialogOutcome::Result::Failed, {}, {}, {}, extendedError});
}

FileDialogOutcome ScriptedCommonDialogs::showFileDialog(CommonDialogs::FileDialogKind kind,
                                                        const OPENFILENAME& ofn) {
    // The record is kept even when no answer is queued.
    shown_.append({kind, ofn});
    FileDialogOutcome outcome;
    // With nothing queued, the outcome keeps its default-constructed fields.
    if (answers_.isEmpty()) return outcome;
    const Answer answer = answers_.dequeue();
    outcome.result = answer.result;
    outcome.error = answer.error;
    outcome.files = answer.files;
    // An unset filter index or read-only flag falls back to the record's own. For example, a
    // record with OFN_READONLY set reports readOnly as true.
    outcome.filterIndex = answer.filterIndex.value_or(CommonDialogs::initialFilterIndex(ofn));
    outcome.readOnly = answer.readOnly.value_or((ofn.Flags & OFN_READONLY) != 0);
    return outcome;
}
