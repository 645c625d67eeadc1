#pragma once

#include <QDialog>
#include <QVariant>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The record editor: the name and the four file names of one Programs row.
// Each edit box names its column by its tag; loading and saving are one loop
// over the boxes through the store's fixed list of columns.
//
// The caller creates a fresh window, sets the code, then shows it:
//
//     frmEditProgram dlg(this);
//     dlg.setProgramCode(code);
//     dlg.showCentredModal();   // returns when the window is closed
//
// The boxes are loaded whenever the window becomes the active window of the
// program (not when the user comes back to it from another program). Loading
// and saving each open their own short connection to the catalogue, so the
// caller needs to hold none while the window is open.
class frmEditProgram : public QDialog {
    Q_OBJECT

public:
    static constexpr int FieldCount = 5;

    explicit frmEditProgram(QWidget* parent = nullptr);

    // Puts the code, as decimal text, into the hidden box ProgramCode.
    void setProgramCode(qint64 programCode);
    // Places the window in the middle of the screen.
    void centreOnScreen();
    // Centres the window and shows it modally; returns when it is closed.
    int showCentredModal();

    // The controls, as the window lays them out.
    std::array<QLabel*, FieldCount> lblLabel{};
    std::array<QLineEdit*, FieldCount> txtField{};
    QLineEdit* ProgramCode = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Activate();
    void cmdSave_Click();
    void cmdClose_Click();

    // The code in the hidden box; false when it is not a whole number (then
    // there is no row to load or store).
    bool codeOfRecord(qint32& code) const;

    // Set when the window lost activation to another program, so that coming
    // back from there does not replace what the user has typed.
    bool leftForOtherProgram_ = false;

    // What each box was loaded with: the field's value and the text the box
    // showed of it.
    struct Loaded {
        QVariant value;
        QString shown;
    };
    std::array<std::optional<Loaded>, FieldCount> loaded_{};
};
