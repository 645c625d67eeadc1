/*
 * Checks the platform-level file dialog calls against answers queued on a ScriptedCommonDialogs.
 * Each test builds an OPENFILENAME with record, queues a confirm, cancel or failure, and then
 * calls GetOpenFileNameA or GetSaveFileNameA. It reads back the filled buffers, the offsets, the
 * return value and CommDlgExtendedError. The last test calls the filter parsing and the start
 * index directly through CommonDialogs.
 */
#include <gtest/gtest.h>

#include "common/ScriptedCommonDialogs.h"
#include "platform/ui/CommonDialogs.h"

namespace {

const QChar Nul(0);

// The filter list holds two description/pattern pairs, each followed by a NUL, with one more NUL
// ending the list. The file and title buffers are kept small (40 and 8 characters) so that the
// overflow cases are easy to reach.
OPENFILENAME record(std::int32_t flags = 0) {
    OPENFILENAME ofn;
    ofn.lStructSize = OPENFILENAME_SIZE;
    ofn.lpstrFilter = QString("A") + Nul + "*.a" + Nul + "B" + Nul + "*.b" + Nul + Nul;
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = QString(40, Nul);
    ofn.nMaxFile = 40;
    ofn.lpstrFileTitle = QString(8, Nul);
    ofn.nMaxFileTitle = 8;
    ofn.Flags = flags;
    return ofn;
}

}  // namespace

TEST(CommonDialogs, ConfirmedFileFillsTheBuffers) {
    ScriptedCommonDialogs script;
    script.confirm("D:\\Atari\\game.atr");
    OPENFILENAME ofn = record(OFN_READONLY);
    ASSERT_EQ(GetOpenFileNameA(ofn), 1);
    EXPECT_EQ(CommDlgExtendedError(), 0);
    // The 17-character path is followed by 23 NULs, which fills the 40-character buffer.
    // nFileOffset 9 is the index of "g" just after the last backslash. nFileExtension 14 is the
    // index after the dot at 13.
    EXPECT_EQ(ofn.lpstrFile, "D:\\Atari\\game.atr" + QString(23, Nul));
    EXPECT_EQ(ofn.lpstrFileTitle, "game.at" + QString(Nul));  // cut to its buffer
    EXPECT_EQ(ofn.nFileOffset, 9);
    EXPECT_EQ(ofn.nFileExtension, 14);
    EXPECT_EQ(ofn.nFilterIndex, 2);
    EXPECT_EQ(ofn.Flags, OFN_READONLY);  // the box left as it started
}

TEST(CommonDialogs, SeveralFilesComeBackAsFolderAndNames) {
    ScriptedCommonDialogs script;
    script.confirmMany({"D:\\a.atr", "D:\\b.atr"});
    OPENFILENAME ofn = record(OFN_ALLOWMULTISELECT);
    ASSERT_EQ(GetOpenFileNameA(ofn), 1);
    // A multiple selection comes back as the folder, then each name, each ending in a NUL, with an
    // extra NUL at the end. The offset of 4 skips "D:\" and its NUL.
    const QString expected = QString("D:\\") + Nul + "a.atr" + Nul + "b.atr" + Nul + Nul;
    EXPECT_EQ(ofn.lpstrFile.left(expected.size()), expected);
    EXPECT_EQ(ofn.nFileOffset, 4);
}

TEST(CommonDialogs, Failures) {
    struct Case {
        const char* what;
        std::function<void(OPENFILENAME&, ScriptedCommonDialogs&)> set;
        std::int32_t error;
        bool shown;
    };
    const Case cases[] = {
        {"cancel", [](auto&, auto& s) { s.cancel(); }, 0, true},
        {"wrong size", [](auto& o, auto&) { o.lStructSize = 88; }, CDERR_STRUCTSIZE, false},
        {"hook", [](auto& o, auto&) { o.Flags |= OFN_ENABLEHOOK; }, CDERR_NOHOOK, false},
        {"template", [](auto& o, auto&) { o.Flags |= OFN_ENABLETEMPLATE; }, CDERR_NOTEMPLATE, false},
        {"backend", [](auto&, auto& s) { s.fail(0x3001); }, 0x3001, true},
        {"too long", [](auto&, auto& s) { s.confirm("D:\\" + QString(37, 'x')); }, FNERR_BUFFERTOOSMALL,
         true},
        {"no drive", [](auto&, auto& s) { s.confirm(""); }, FNERR_INVALIDFILENAME, true},
        {"a folder", [](auto&, auto& s) { s.confirm("D:\\Atari\\"); }, FNERR_INVALIDFILENAME, true},
    };
    // Every failure returns 0 and leaves lpstrFile exactly as it was. The size, hook and template
    // checks reject the record before any dialog is shown. A cancel reports extended error 0. The
    // 40-character "too long" answer leaves no room for its NUL in the 40-character buffer.
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        OPENFILENAME ofn = record();
        c.set(ofn, script);
        const QString before = ofn.lpstrFile;
        EXPECT_EQ(GetSaveFileNameA(ofn), 0) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_EQ(script.shown().size(), c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(ofn.lpstrFile, before) << c.what;
    }
}

TEST(CommonDialogs, FilterEntriesEndAtAnEmptyDescription) {
    const auto entries =
        CommonDialogs::filterEntries(QString("A") + Nul + "*.a" + Nul + Nul + "B" + Nul + "*.b");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].description, "A");
    EXPECT_EQ(entries[0].pattern, "*.a");
    OPENFILENAME ofn = record();
    // With the record's two entries, index 2 and index 1 stand as given, while 0 and 3 fall back
    // to 1. A list with no entries at all (only two NULs) starts at 0.
    for (auto [given, started] : {std::pair{2, 2}, {1, 1}, {0, 1}, {3, 1}}) {
        ofn.nFilterIndex = given;
        EXPECT_EQ(CommonDialogs::initialFilterIndex(ofn), started) << given;
    }
    ofn.lpstrFilter = QString(2, Nul);
    EXPECT_EQ(CommonDialogs::initialFilterIndex(ofn), 0);
}
