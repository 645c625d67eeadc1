/*
 * Checks cCommonDialog's open and save calls against answers queued on a ScriptedCommonDialogs,
 * mostly by inspecting the OPENFILENAME record the script captured. The tests cover how the
 * record's texts, owner, buffers and flags are built from the argument struct, and how a confirmed
 * answer is written back. They also cover what an unconfirmed call leaves behind, multiple
 * selection, the size limits that raise before any dialog, and VBGetFileTitle. nuls and list build
 * the NUL-separated texts the records are compared with.
 */
#include <gtest/gtest.h>

#include "common/ScriptedCommonDialogs.h"
#include "dialogs/cCommonDialog.h"
#include "platform/RuntimeError.h"

namespace {

const QChar Nul(0);

QString nuls(qsizetype n) { return QString(n, Nul); }

// Each part is followed by a NUL, and one more NUL closes the list, which matches how a record's
// filter list ends.
QString list(std::initializer_list<const char*> parts) {
    QString text;
    for (const char* part : parts) text += QString::fromUtf8(part) + Nul;
    return text + Nul;
}

}  // namespace

TEST(cCommonDialog, OpenRecordFromDefaultArguments) {
    ScriptedCommonDialogs script;
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs args;
    // With nothing queued, the dialog is not confirmed and the call returns false, but the record
    // it was shown is still captured.
    EXPECT_FALSE(dialog.VBGetOpenFileName(args));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].kind, CommonDialogs::FileDialogKind::Open);
    const OPENFILENAME& r = script.shown()[0].record;
    EXPECT_EQ(r.lStructSize, 76);
    EXPECT_EQ(r.hwndOwner, 0);
    // The default filter pairs "All (*.*)" with " *.*". The file and title buffers are 260 NULs,
    // and the unset texts are null rather than empty.
    EXPECT_EQ(r.lpstrFilter, list({"All (*.*)", " *.*"}));  // the blank before the pattern stays
    EXPECT_EQ(r.nFilterIndex, 1);
    EXPECT_EQ(r.lpstrFile, nuls(260));
    EXPECT_EQ(r.nMaxFile, 260);
    EXPECT_EQ(r.lpstrFileTitle, nuls(260));
    EXPECT_EQ(r.nMaxFileTitle, 260);
    EXPECT_TRUE(r.lpstrInitialDir.isNull());
    EXPECT_TRUE(r.lpstrTitle.isNull());
    EXPECT_TRUE(r.lpstrDefExt.isNull());
    EXPECT_TRUE(r.lpstrCustomFilter.isNull());
    EXPECT_EQ(r.Flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(r.lpfnHook, 0);
    EXPECT_TRUE(r.lpTemplateName.isNull());
}

TEST(cCommonDialog, RecordTextsOwnerAndBuffers) {
    struct Case {
        QString filter;
        QString expectedList;
        std::int32_t owner;
        std::int32_t expectedOwner;
    };
    // In the first case a colon splits the description from its pattern as a bar does. An owner of
    // -1 is sent as 0, while 4711 passes through unchanged. An empty filter becomes a bare pair of
    // NULs.
    const Case cases[] = {
        {"Disks (*.atr):*.atr|All| *.*", list({"Disks (*.atr)", "*.atr", "All", " *.*"}), -1, 0},
        {"Disks|*.atr;*.xfd", list({"Disks", "*.atr;*.xfd"}), 0, 0},
        {"", nuls(2), 4711, 4711},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        cCommonDialog dialog;
        cCommonDialog::SaveFileNameArgs args;
        args.Filename = "JUMP.ATR";
        args.FileTitle = "x";
        args.Filter = c.filter;
        args.FilterIndex = 3;
        args.InitDir = "D:\\Atari";
        args.DlgTitle = "Save the disk";
        args.DefaultExt = "atr";
        args.Owner = c.owner;
        dialog.VBGetSaveFileName(args);
        const OPENFILENAME& r = script.shown().at(0).record;
        EXPECT_EQ(script.shown()[0].kind, CommonDialogs::FileDialogKind::Save);
        EXPECT_EQ(r.lpstrFilter, c.expectedList) << c.filter.toStdString();
        EXPECT_EQ(r.hwndOwner, c.expectedOwner);
        EXPECT_EQ(r.nFilterIndex, 3);
        // The caller's file name and title are copied to the front of 260-character buffers, with
        // the rest filled by NULs: 8 plus 252, and 1 plus 259.
        EXPECT_EQ(r.lpstrFile, "JUMP.ATR" + nuls(252));
        EXPECT_EQ(r.lpstrFileTitle, "x" + nuls(259));
        EXPECT_EQ(r.lpstrInitialDir, "D:\\Atari");
        EXPECT_EQ(r.lpstrTitle, "Save the disk");
        EXPECT_EQ(r.lpstrDefExt, "atr");
    }
}

TEST(cCommonDialog, FlagsBuiltFromArguments) {
    struct OpenCase {
        bool mustExist, multi, readOnly, hideReadOnly;
        std::int32_t flags, expected;
    };
    // Open flags add 0x1000 (must exist), 0x200 (multi), 0x1 (read-only) and 0x4 (hide read-only)
    // to the caller's flags. The hook and template bits 0x20 and 0x40 are always cleared, so -1
    // becomes 0xFFFFFF9F.
    const OpenCase openCases[] = {
        {false, false, false, false, 0, 0},
        {true, true, true, true, 0, 0x1000 | 0x200 | 0x1 | 0x4},
        {false, false, false, false, 0x20 | 0x40 | 0x8, 0x8},  // hook and template bits cleared
        {false, false, false, false, -1, static_cast<std::int32_t>(0xFFFFFF9F)},
    };
    for (const OpenCase& c : openCases) {
        ScriptedCommonDialogs script;
        cCommonDialog::OpenFileNameArgs args;
        args.FileMustExist = c.mustExist;
        args.MultiSelect = c.multi;
        args.ReadOnly = c.readOnly;
        args.HideReadOnly = c.hideReadOnly;
        args.flags = c.flags;
        cCommonDialog().VBGetOpenFileName(args);
        EXPECT_EQ(script.shown().at(0).record.Flags, c.expected) << c.flags;
    }
    struct SaveCase {
        bool overwritePrompt;
        std::int32_t flags, expected;
    };
    // The save dialog always hides the read-only box.
    const SaveCase saveCases[] = {{false, 0, 0x4}, {true, 0, 0x6}, {true, 0x60 | 0x1000, 0x1006}};
    for (const SaveCase& c : saveCases) {
        ScriptedCommonDialogs script;
        cCommonDialog::SaveFileNameArgs args;
        args.OverWritePrompt = c.overwritePrompt;
        args.flags = c.flags;
        cCommonDialog().VBGetSaveFileName(args);
        EXPECT_EQ(script.shown().at(0).record.Flags, c.expected) << c.flags;
    }
}

TEST(cCommonDialog, ConfirmedOpenWritesTheAnswers) {
    ScriptedCommonDialogs script;
    script.confirm("D:\\Atari\\Games\\JUMP.ATR");
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs args;
    args.FileTitle = "old";
    ASSERT_TRUE(dialog.VBGetOpenFileName(args));
    EXPECT_EQ(args.Filename, "D:\\Atari\\Games\\JUMP.ATR");
    EXPECT_EQ(args.FileTitle, "JUMP.ATR");
    // On confirmation, Filter is cut down to the one selected entry, with its description and
    // pattern joined by a NUL and no trailing NUL, and flags take the record's value after the
    // dialog.
    EXPECT_EQ(args.Filter, QString("All (*.*)") + Nul + " *.*");
    EXPECT_EQ(args.FilterIndex, 1);
    EXPECT_EQ(args.flags, OFN_FILEMUSTEXIST);
    EXPECT_FALSE(args.ReadOnly);
    EXPECT_EQ(dialog.APIReturn(), 1);
    EXPECT_EQ(dialog.ExtendedError(), 0);
}

TEST(cCommonDialog, FilterEntryTheUserLeftSelected) {
    struct Case {
        std::int32_t chosen;
        QString expected;
    };
    // Numbers outside the list give an empty entry.
    const Case cases[] = {{1, QString("Disks") + Nul + "*.atr"},
                          {2, QString("All") + Nul + " *.*"},
                          {3, ""},
                          {0, ""},
                          {-1, ""}};
    // FilterIndex comes back as the index the answer chose, even when it is out of range; only
    // Filter turns empty then.
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirm("C:\\x.atr", c.chosen);
        cCommonDialog::SaveFileNameArgs args;
        args.Filter = "Disks|*.atr|All| *.*";
        ASSERT_TRUE(cCommonDialog().VBGetSaveFileName(args));
        EXPECT_EQ(args.Filter, c.expected) << c.chosen;
        EXPECT_EQ(args.FilterIndex, c.chosen);
    }
}

TEST(cCommonDialog, NotConfirmedOutputs) {
    struct Case {
        bool save;
        bool failed;
        std::int32_t expectedIndex;
        std::int32_t expectedError;
    };
    const Case cases[] = {
        {false, false, -1, 0}, {true, false, 0, 0}, {false, true, -1, 0x3002}, {true, true, 0, 0x3002}};
    // An unconfirmed call clears the file name, title and filter and sets flags to 0. It sets
    // FilterIndex to -1 on open and 0 on save, and ExtendedError holds 0 for a cancel or the
    // failure's code.
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        c.failed ? script.fail(0x3002) : script.cancel();
        cCommonDialog dialog;
        QString filename = "D:\\a.atr", title = "a.atr", filter = "All|*.*";
        std::int32_t index = 1, flags = 8;
        bool result;
        if (c.save) {
            cCommonDialog::SaveFileNameArgs args{filename, title, true, filter, index, "", "", "", -1, flags};
            result = dialog.VBGetSaveFileName(args);
            filename = args.Filename, title = args.FileTitle, filter = args.Filter, index = args.FilterIndex,
            flags = args.flags;
        } else {
            cCommonDialog::OpenFileNameArgs args;
            args.Filename = filename, args.FileTitle = title, args.Filter = filter, args.flags = flags;
            args.ReadOnly = true;
            result = dialog.VBGetOpenFileName(args);
            // ReadOnly keeps the true it was given even though the dialog was not confirmed.
            EXPECT_TRUE(args.ReadOnly);
            filename = args.Filename, title = args.FileTitle, filter = args.Filter, index = args.FilterIndex,
            flags = args.flags;
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(filename, "");
        EXPECT_EQ(title, "");
        EXPECT_EQ(filter, "");
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(index, c.expectedIndex);
        EXPECT_EQ(dialog.APIReturn(), 0);
        EXPECT_EQ(dialog.ExtendedError(), c.expectedError);
    }
}

TEST(cCommonDialog, ReadOnlyIsOnlyEverSetByTheAnswer) {
    struct Case {
        bool passed, ticked, expected;
    };
    // ReadOnly comes back true if it was passed in or ticked in the dialog, while the flags'
    // OFN_READONLY bit follows only the tick.
    const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirm("D:\\a.atr", {}, c.ticked);
        cCommonDialog::OpenFileNameArgs args;
        args.ReadOnly = c.passed;
        ASSERT_TRUE(cCommonDialog().VBGetOpenFileName(args));
        EXPECT_EQ(args.ReadOnly, c.expected);
        EXPECT_EQ((args.flags & OFN_READONLY) != 0, c.ticked);
    }
}

TEST(cCommonDialog, MultiSelectGivesTheBufferUpToItsFirstNul) {
    ScriptedCommonDialogs script;
    script.confirmMany({"D:\\Atari\\a.atr", "D:\\Atari\\b.atr"});
    QStringList many;
    for (int i = 0; i < 40; ++i) many << QString("D:\\Atari\\file%1.atr").arg(i);
    // The second answer's 40 paths need over 400 characters once packed, far more than the
    // 260-character buffer.
    script.confirmMany(many);  // more than the 260-character buffer holds
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs args;
    args.MultiSelect = true;
    ASSERT_TRUE(dialog.VBGetOpenFileName(args));
    // Only the text before the first NUL is returned, which for a multiple selection is the
    // folder.
    EXPECT_EQ(args.Filename, "D:\\Atari");
    args = {};
    args.MultiSelect = true;
    EXPECT_FALSE(dialog.VBGetOpenFileName(args));
    EXPECT_EQ(dialog.ExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(dialog.APIReturn(), 0);
    EXPECT_EQ(args.Filename, "");
}

TEST(cCommonDialog, OversizedArgumentsRaiseBeforeAnyDialog) {
    struct Case {
        const char* what;
        std::function<void(cCommonDialog::OpenFileNameArgs&)> set;
        int number;  // 0: no error
    };
    // A 260-character file name exactly fills its buffer and is accepted, but 261 raises error 5,
    // as does a 261-character title. Filter allows 32766 characters and raises 6 at 32767. When
    // both are too long, 6 is the error raised.
    const Case cases[] = {
        {"Filename 260", [](auto& a) { a.Filename = QString(260, 'f'); }, 0},
        {"Filename 261", [](auto& a) { a.Filename = QString(261, 'f'); }, 5},
        {"FileTitle 261", [](auto& a) { a.FileTitle = QString(261, 't'); }, 5},
        {"Filter 32766", [](auto& a) { a.Filter = QString(32766, '*'); }, 0},
        {"Filter 32767", [](auto& a) { a.Filter = QString(32767, '*'); }, 6},
        {"both", [](auto& a) { a.Filter = QString(40000, '*'), a.Filename = QString(300, 'f'); }, 6},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        // The queued failure is used up by the first call, so the later call in the passing cases
        // meets an empty queue.
        script.fail(0x3002);
        cCommonDialog dialog;
        cCommonDialog::OpenFileNameArgs first;
        dialog.VBGetOpenFileName(first);  // leaves ExtendedError nonzero
        ASSERT_EQ(dialog.ExtendedError(), 0x3002);

        cCommonDialog::OpenFileNameArgs args;
        c.set(args);
        const cCommonDialog::OpenFileNameArgs before = args;
        if (c.number == 0) {
            EXPECT_NO_THROW(dialog.VBGetOpenFileName(args)) << c.what;
            EXPECT_EQ(script.shown().size(), 2);
            if (before.Filename.size() == 260) {
                EXPECT_EQ(script.shown()[1].record.lpstrFile, before.Filename);  // no NUL appended
            }
            continue;
        }
        try {
            dialog.VBGetOpenFileName(args);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_TRUE(e.source().endsWith(".cCommonDialog")) << e.source().toStdString();
        }
        EXPECT_EQ(script.shown().size(), 1) << c.what;
        EXPECT_EQ(dialog.APIReturn(), 0);
        // A raising call leaves no dialog shown but still resets APIReturn and the earlier 0x3002
        // to 0, while the arguments keep their values.
        EXPECT_EQ(dialog.ExtendedError(), 0);
        EXPECT_EQ(args.Filename, before.Filename);
        EXPECT_EQ(args.FileTitle, before.FileTitle);
        EXPECT_EQ(args.Filter, before.Filter);
        EXPECT_EQ(args.FilterIndex, before.FilterIndex);
    }
    ScriptedCommonDialogs script;
    cCommonDialog::SaveFileNameArgs save;
    save.Filename = QString(261, 'f');
    EXPECT_THROW(cCommonDialog().VBGetSaveFileName(save), RuntimeError);
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST(cCommonDialog, FileTitle) {
    struct Case {
        QString path, expected;
    };
    // The title is what follows the last backslash, slash or drive colon. It is empty for a
    // trailing separator, a bare drive, an empty path, a wildcard, "..", or a name too long for
    // the 260-character title buffer.
    const Case cases[] = {
        {"D:\\Atari\\Games\\JUMP.ATR", "JUMP.ATR"},
        {"JUMP.ATR", "JUMP.ATR"},
        {"C:x.atr", "x.atr"},
        {"D:/Atari/a b.atr", "a b.atr"},
        {"D:\\Atari\\", ""},
        {"D:", ""},
        {"", ""},
        {"D:\\Atari\\*.atr", ""},
        {"D:\\Atari\\..", ""},
        {"D:\\" + QString(300, 'n'), ""},  // longer than the title buffer
    };
    ScriptedCommonDialogs script;
    script.fail(0x3002);
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs args;
    dialog.VBGetOpenFileName(args);
    for (const Case& c : cases) {
        QString path = c.path;
        // VBGetFileTitle leaves the path it is given unchanged.
        EXPECT_EQ(dialog.VBGetFileTitle(path), c.expected) << c.path.toStdString();
        EXPECT_EQ(path, c.path);
    }
    // The file title leaves the last dialog's results alone.
    EXPECT_EQ(dialog.ExtendedError(), 0x3002);
}
