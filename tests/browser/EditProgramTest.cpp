/*
 * Tests the program-record editor dialog against a temporary catalogue, with a scripted user
 * interface whose `shown` list each test checks stays empty. Each test adds rows the way the
 * scanner does, sets the program code, activates the dialog to make it load, edits the `txtField`
 * boxes, and reads the row back through a fresh `Catalogue`. Loading happens only on activation,
 * so every test must activate the dialog after setting its code. The cases cover captions, when
 * the dialog reloads, what Save and Esc store, codes with no row, a row deleted while the editor
 * is open, and modal centred display.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <optional>

#include "browser/frmEditProgram.h"
#include "common/CatalogueRows.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "store/SharedState.h"

namespace {

// Each test gets a fresh temporary machine with the catalogue installed, plus the scripted backend
// that records any box shown.
class EditProgram : public ::testing::Test {
protected:
    void SetUp() override {
        machine.installCatalogue();
        // Points the shared database path at the installed catalogue; the helpers here open
        // `Catalogue()` with no path argument.
        DatabasePath = QStringLiteral("D:\\Atari\\Atari.mdb");
    }

    // A row as the scanner adds it: FileName2..4 hold a single space.
    qint64 addScannedRow(const QString& name, const QString& file) {
        Catalogue db;
        // The CRC is set so a later check can show that a save leaves columns the editor does not
        // show unchanged.
        return ::addScannedRow(db, name, file, {{"CRC", "-123456"}});
    }

    // Returns an empty optional when no row has the code, which the deletion tests rely on.
    std::optional<ProgramRecord> row(qint64 code) { return Catalogue().programByCode(code); }

    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        // In a void helper a failed ASSERT only returns from the helper, so the calling test
        // carries on after the failure is recorded.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &w; }));
    }

    static void openOn(frmEditProgram& dlg, qint64 code) {
        // The code is set before activation because the boxes are filled only when the window
        // becomes active.
        dlg.setProgramCode(code);
        activate(dlg);
    }

    static QStringList boxes(const frmEditProgram& dlg) {
        QStringList texts;
        // The box order matches the captions: index 0 is the name and indexes 1 to 4 are file
        // names 1 to 4.
        for (const QLineEdit* box : dlg.txtField) texts << box->text();
        return texts;
    }

    static void pressEsc(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    TempMachine machine;
    Ui::ScriptedBackend ui;
};

TEST_F(EditProgram, LoadsTheRowsFieldsByTagOnActivation) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    {
        ProgramRecord r = *row(code);
        // A Null field shows as an empty box, while the scanner's single space shows as " ", so
        // the two stay distinguishable.
        r.fileName3 = QVariant();  // a Null shows as an empty box
        r.fileName4 = QStringLiteral("D:\\Atari\\Games\\Jumpman B.atr");
        Catalogue().updateProgram(r, {"FileName3", "FileName4"});
    }
    frmEditProgram dlg;
    EXPECT_EQ(dlg.windowTitle(), "Edit Program Record");
    QStringList captions;
    for (const QLabel* l : dlg.lblLabel) captions << l->text();
    EXPECT_EQ(captions, QStringList({"Name:", "Filename 1:", "Filename 2:", "Filename 3:", "Filename 4:"}));
    // Each caption shows whole, so the four file rows can be told apart.
    for (const QLabel* l : dlg.lblLabel)
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << l->text().toStdString();
    // The hidden code field starts at "0" before any code is set.
    EXPECT_EQ(dlg.ProgramCode->text(), "0");

    dlg.setProgramCode(code);
    // Setting the code alone fills nothing.
    EXPECT_EQ(boxes(dlg), QStringList({"", "", "", "", ""}));  // nothing before the window is active
    activate(dlg);
    EXPECT_EQ(boxes(dlg), QStringList({"Jumpman", "D:\\Atari\\Games\\Jumpman.atr", " ", "",
                                       "D:\\Atari\\Games\\Jumpman B.atr"}));
    EXPECT_FALSE(dlg.ProgramCode->isVisible());
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EditProgram, ReloadsOnlyWhenActivatedFromWithinTheProgram) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    frmEditProgram dlg;
    openOn(dlg, code);

    struct Case {
        const char* leaveBy;
        bool reloads;
    };
    for (const Case& c : {Case{"another window of the program", true}, Case{"another program", false},
                          Case{"a message box over the editor", false}}) {
        SCOPED_TRACE(c.leaveBy);
        dlg.txtField[0]->setText("typed, not saved");
        const QString leaveBy = c.leaveBy;
        if (leaveBy == "another window of the program") {
            QWidget other;
            activate(other);
            activate(dlg);
        } else if (leaveBy == "another program") {
            // Clearing and then restoring the active window acts like focus going to another
            // application and back, without any other window of this program becoming active.
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(&dlg);
            ASSERT_EQ(QApplication::activeWindow(), &dlg);
        } else {
            // The box is a window of the program, but because it is owned by the editor, returning
            // from it keeps the unsaved text.
            QMessageBox box(&dlg);
            activate(box);
            box.close();
            activate(dlg);
        }
        EXPECT_EQ(dlg.txtField[0]->text(), c.reloads ? "Jumpman" : "typed, not saved");
    }
}

TEST_F(EditProgram, SaveStoresTheBoxesAsTypedAndKeepsTheWindowOpen) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    const qint64 other = addScannedRow("Zaxxon", "D:\\Atari\\Games\\Zaxxon.atr");
    frmEditProgram dlg;
    openOn(dlg, code);
    dlg.txtField[0]->setText("Jumpman Junior");
    // A cleared box is stored as an empty string, not as Null.
    dlg.txtField[2]->clear();  // "Filename 2:" emptied
    // The apostrophes check that quote characters in a value are stored unchanged.
    dlg.txtField[3]->setText("D:\\Atari\\Games\\O'Brien's disk.atr");

    // A second click must store the same values and leave the window open.
    for (int click = 0; click < 2; ++click) {
        dlg.cmdSave->click();
        const ProgramRecord r = *row(code);
        EXPECT_EQ(r.name, "Jumpman Junior");
        EXPECT_EQ(r.fileName1, "D:\\Atari\\Games\\Jumpman.atr");
        EXPECT_FALSE(r.fileName2.isNull());
        EXPECT_EQ(r.fileName2, "");
        EXPECT_EQ(r.fileName3, "D:\\Atari\\Games\\O'Brien's disk.atr");
        // The untouched FileName4 keeps the scanner's single space.
        EXPECT_EQ(r.fileName4, " ");
        // Only the five edited fields change.
        EXPECT_EQ(r.category, "Games");
        EXPECT_EQ(r.crc, "-123456");
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(row(other)->name, "Zaxxon");
    EXPECT_TRUE(ui.shown.isEmpty());

    dlg.cmdClose->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(EditProgram, SaveStoresAFieldLeftAsShownAsItWasEvenBeyondTheBoxsLimit) {
    // The path is 9 + 40000 + 4 = 40013 characters long, which is more than a QLineEdit's default
    // limit of 32767, so the box shows a shortened value.
    const QString longPath = "D:\\Atari\\" + QString(40000, QChar(u'ß')) + ".atr";
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    {
        ProgramRecord r = *row(code);
        r.fileName1 = longPath;
        r.fileName2 = longPath;
        r.fileName3 = QVariant();
        Catalogue().updateProgram(r, {"FileName1", "FileName2", "FileName3"});
    }
    frmEditProgram dlg;
    openOn(dlg, code);
    ASSERT_LT(dlg.txtField[1]->text().size(), longPath.size());  // the box shows what it can hold
    dlg.txtField[0]->setText("Jumpman Junior");
    QString changed = dlg.txtField[2]->text();
    // Index 10 falls inside the run of 'ß' characters, so the box text really changes and is
    // stored at the box's shortened length.
    changed[10] = u'x';
    dlg.txtField[2]->setText(changed);  // changed: stored as the box holds it
    dlg.txtField[4]->setText("typed");
    // The box ends with the same text it showed, so the field counts as unchanged and keeps its
    // stored value.
    dlg.txtField[4]->setText(" ");  // typed, then back as it was shown
    dlg.cmdSave->click();

    const ProgramRecord r = *row(code);
    EXPECT_EQ(r.name, "Jumpman Junior");
    EXPECT_TRUE(r.fileName1 == longPath) << r.fileName1.toString().size();
    EXPECT_TRUE(r.fileName2 == changed) << r.fileName2.toString().size();
    // FileName3 was Null and its box was left empty, so it stays Null.
    EXPECT_TRUE(r.fileName3.isNull());
    EXPECT_EQ(r.fileName4, " ");
}

TEST_F(EditProgram, EscStoresAndKeepsTheWindowOpen) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    frmEditProgram dlg;
    openOn(dlg, code);
    dlg.txtField[1]->setFocus();
    dlg.txtField[1]->setText("D:\\Atari\\Games\\Jumpman (fixed).atr");
    // Esc stores the boxes but does not close the dialog, so result() stays 0.
    pressEsc(dlg.txtField[1]);
    EXPECT_EQ(row(code)->fileName1, "D:\\Atari\\Games\\Jumpman (fixed).atr");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);

    // Enter is no shortcut for either button.
    dlg.txtField[0]->setText("Not stored");
    // Return is sent to the name box to show that it triggers neither Save nor Close.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.txtField[0], &enter);
    EXPECT_EQ(row(code)->name, "Jumpman");
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(EditProgram, WithoutARowForTheCodeNothingIsLoadedOrStored) {
    const qint64 kept = addScannedRow("Zaxxon", "D:\\Atari\\Games\\Zaxxon.atr");
    const qint64 deleted = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    Catalogue().deleteProgram(deleted);

    // The codes are a deleted row, zero, a code followed by extra text, and a number beyond the
    // 32-bit range; none of them may load or store any row.
    for (const QString& codeText : {QString::number(deleted), QStringLiteral("0"),
                                    QStringLiteral("%1 OR 1=1").arg(kept), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(codeText.toStdString());
        frmEditProgram dlg;
        // The code text is written straight into the hidden field instead of going through
        // setProgramCode.
        dlg.ProgramCode->setText(codeText);
        activate(dlg);
        EXPECT_EQ(boxes(dlg), QStringList({"", "", "", "", ""}));
        dlg.txtField[0]->setText("Typed");
        dlg.cmdSave->click();
        pressEsc(dlg.txtField[0]);
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_FALSE(row(deleted));
    EXPECT_EQ(row(kept)->name, "Zaxxon");
    // A count of 1 shows that the save did not add a row.
    EXPECT_EQ(Catalogue().countCategory("Games"), 1);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EditProgram, RowDeletedWhileOpenSaveDoesNothing) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    frmEditProgram dlg;
    openOn(dlg, code);
    // The row is deleted after it has loaded, so the boxes still hold its values when Save is
    // clicked.
    Catalogue().deleteProgram(code);
    dlg.txtField[0]->setText("Jumpman Junior");
    dlg.cmdSave->click();
    EXPECT_FALSE(row(code));
    // A count of 0 shows that Save did not insert the row again.
    EXPECT_EQ(Catalogue().countCategory("Games"), 0);
    EXPECT_EQ(dlg.txtField[0]->text(), "Jumpman Junior");
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(EditProgram, ShownCentredAndModalUntilClosed) {
    const qint64 code = addScannedRow("Jumpman", "D:\\Atari\\Games\\Jumpman.atr");
    QWidget mainWindow;
    activate(mainWindow);
    frmEditProgram dlg(&mainWindow);
    dlg.setProgramCode(code);

    bool checked = false;
    // showCentredModal blocks in its own event loop, so this zero-delay callback runs while the
    // dialog is open, then closes it to end that loop.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dlg; }));
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        EXPECT_EQ(dlg.txtField[0]->text(), "Jumpman");
        const QRect screen = mainWindow.screen()->geometry();
        const QRect frame = dlg.frameGeometry();
        // A tolerance of one pixel allows for rounding when the frame and screen sizes differ by
        // an odd number.
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
        checked = true;
        dlg.cmdClose->click();
    });
    dlg.showCentredModal();
    // `checked` shows that the callback ran before showCentredModal returned.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
