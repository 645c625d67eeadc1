// The message box of the Qt backend as it is shown: long paths wrap at their
// separators, and what the user copies is the text as given.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "common/ScriptedUi.h"
#include "dialogs/WhenShown.h"
#include "platform/PathBreaks.h"
#include "platform/ui/Ui.h"

namespace {

const QChar ZeroWidthSpace(0x200B);

const QString HostPath =
    "/home/someone/AtariCollection/GamesByPublisher/InfocomInteractiveFiction/HitchhikersGuideToTheGalaxy/"
    "HITCHHIKER.ATR";
const QString WindowsPath =
    "D:\\AtariCollection\\GamesByPublisher\\InfocomInteractiveFiction\\HitchhikersGuideToTheGalaxy\\"
    "HITCHHIKER.ATR";

QLabel* textOf(QMessageBox* box) { return box->findChild<QLabel*>("qt_msgbox_label"); }

// The lines of the box's text as laid out on screen. The box is exposed
// (whenShown waits for that), so the repaint lays the text out at the width
// it is drawn with.
QStringList shownLines(QMessageBox* box) {
    QLabel* label = textOf(box);
    label->repaint();
    const QTextDocument* document = label->findChild<QTextDocument*>();
    if (!document) return {};
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

void pressCopy(QWidget* widget) {
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(widget, &copy);
    QApplication::processEvents();
}

}  // namespace

TEST(PathBreaks, ABreakFollowsEachSeparatorInsideAText) {
    const QString Z = ZeroWidthSpace;
    const struct {
        QString given, shown;
    } cases[] = {
        {"D:\\Atari\\x.atr", "D:\\" + Z + "Atari\\" + Z + "x.atr"},
        {"/home/you/", "/" + Z + "home/" + Z + "you/"},
        {"C:\\ and / alone", "C:\\ and / alone"},
        {"no path", "no path"},
        {"", ""},
        // A text that holds the break character already is shown as it is.
        {"a/b" + Z + "c", "a/b" + Z + "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(PathBreaks::with(c.given), c.shown);
        if (c.shown != c.given) {
            EXPECT_EQ(PathBreaks::without(c.shown), c.given);
        }
    }
}

// The offscreen screen is 800 pixels wide: the box is at most 400 wide, so
// each of these texts takes several lines.
TEST(MessageBox, LongPathsWrapAtTheirSeparators) {
    const QString prompts[] = {
        "Cannot open " + HostPath + " for reading.",
        WindowsPath + " is not there.",
        "Copy " + WindowsPath + " to " + HostPath,
    };
    for (const QString& prompt : prompts) {
        SCOPED_TRACE(prompt.toStdString());
        QStringList lines;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            lines = shownLines(box);
            box->accept();
        });
        Ui::msgBox(prompt, Ui::OkOnly, "Orvalle");

        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(PathBreaks::without(lines.join(QString())), prompt);
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString line = PathBreaks::without(lines[i]);
            EXPECT_TRUE(line.endsWith('\\') || line.endsWith('/') || line.endsWith(' '))
                << "line " << i << " ends inside a name: " << line.toStdString();
        }
    }
}

TEST(MessageBox, WhatIsCopiedAndRecordedIsTheTextAsGiven) {
    const QString prompt = "Cannot open " + WindowsPath + " for reading.";
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A selection of the whole text and one of a piece of the path.
    const int pieceStart = int(prompt.indexOf("Games")), pieceLength = 40;
    QString whole, piece, pieceShown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        const auto close = qScopeGuard([box] { box->accept(); });
        QLabel* text = textOf(box);
        ASSERT_TRUE(text->text().contains(ZeroWidthSpace)) << "shown with its breaks";
        text->setSelection(0, int(text->text().size()));
        pressCopy(text);
        whole = clipboard->text();
        const int start = int(text->text().indexOf("Games"));
        text->setSelection(start, pieceLength);
        pieceShown = text->selectedText();
        pressCopy(text);
        piece = clipboard->text();
    });
    Ui::msgBox(prompt, Ui::OkOnly, "Orvalle");
    EXPECT_EQ(whole, prompt);
    ASSERT_TRUE(pieceShown.contains(ZeroWidthSpace));
    EXPECT_EQ(piece, PathBreaks::without(pieceShown));
    EXPECT_TRUE(prompt.mid(pieceStart).startsWith(piece)) << piece.toStdString();

    Ui::ScriptedBackend ui;
    Ui::msgBox(prompt, Ui::OkOnly, "Orvalle");
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].prompt, prompt);
}
