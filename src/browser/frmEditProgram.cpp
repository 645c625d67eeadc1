#include "browser/frmEditProgram.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "platform/ui/FitCaption.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The window is designed in twips.
int px(int twips) { return twips / Ui::TwipsPerPixel; }
QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

const char* const Captions[frmEditProgram::FieldCount] = {
    "Name:", "Filename 1:", "Filename 2:", "Filename 3:", "Filename 4:"};
const char* const Tags[frmEditProgram::FieldCount] = {"Name", "FileName1", "FileName2", "FileName3",
                                                      "FileName4"};
const char* const TagProperty = "tag";

// A message or input box is part of the window that shows it, not another
// window of the program; nor is a window of another program (none).
bool isWindowOfProgram(const QWidget* w) {
    return w && !qobject_cast<const QMessageBox*>(w) && !qobject_cast<const QInputDialog*>(w);
}

}  // namespace

frmEditProgram::frmEditProgram(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditProgram"));
    setWindowTitle(QStringLiteral("Edit Program Record"));
    setFixedSize(px(6435), px(2655));

    for (int i = 0; i < FieldCount; ++i) {
        const int top = 60 + 300 * i;
        lblLabel[i] = new QLabel(QString::fromLatin1(Captions[i]), this);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel%1").arg(i));
        lblLabel[i]->setGeometry(twipsRect(60, top + 60, 855, 195));
        txtField[i] = new QLineEdit(this);
        txtField[i]->setObjectName(QStringLiteral("txtField%1").arg(i));
        txtField[i]->setProperty(TagProperty, QString::fromLatin1(Tags[i]));
        txtField[i]->setGeometry(twipsRect(960, top, 5000, 285));
    }

    // The captions share one column and one font, up to the boxes.
    QList<FitCaption::Control> captions;
    for (QLabel* label : lblLabel) captions << FitCaption::Control{label};
    FitCaption::fitGroup({{{captions}, txtField[0]->x() - FitCaption::Spacing}});

    ProgramCode = new QLineEdit(QStringLiteral("0"), this);
    ProgramCode->setObjectName(QStringLiteral("ProgramCode"));
    ProgramCode->setGeometry(twipsRect(180, 2220, 435, 285));
    ProgramCode->hide();

    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(twipsRect(3720, 2160, 1275, 375));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(twipsRect(5040, 2160, 1275, 375));
    // Neither button is the default one: Enter in a box does nothing.
    for (QPushButton* b : {cmdSave, cmdClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(cmdSave, &QPushButton::clicked, this, [this] { Ui::guard([this] { cmdSave_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { Ui::guard([this] { cmdClose_Click(); }); });
}

void frmEditProgram::setProgramCode(qint64 programCode) {
    ProgramCode->setText(QString::number(programCode));
}

void frmEditProgram::centreOnScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The platform window tells the frame's size once it exists.
    if (!testAttribute(Qt::WA_WState_Created)) winId();
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size();
    const float left = (float(area.width()) - float(size.width())) / 2.0f;
    const float top = (float(area.height()) - float(size.height())) / 2.0f;
    move(area.x() + qRound(left), area.y() + qRound(top));
}

int frmEditProgram::showCentredModal() {
    centreOnScreen();
    setModal(true);
    return exec();
}

bool frmEditProgram::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
            if (!leftForOtherProgram_) Ui::guard([this] { Form_Activate(); });
            leftForOtherProgram_ = false;
            break;
        case QEvent::WindowDeactivate:
            // By now the application knows which window took over.
            leftForOtherProgram_ = !isWindowOfProgram(QApplication::activeWindow());
            break;
        default:
            break;
    }
    return QDialog::event(e);
}

void frmEditProgram::keyPressEvent(QKeyEvent* e) {
    // "&Save" is the window's cancel button: Esc stores, the window stays open.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cmdSave->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmEditProgram::codeOfRecord(qint32& code) const {
    bool ok = false;
    code = ProgramCode->text().trimmed().toInt(&ok);
    return ok;
}

void frmEditProgram::Form_Activate() {
    qint32 code = 0;
    if (!codeOfRecord(code)) return;
    std::optional<ProgramRecord> row;
    {
        Catalogue catalogue;
        row = catalogue.programByCode(code);
    }
    // No row (deleted while still listed): the boxes keep their texts.
    if (!row) return;
    for (int i = 0; i < FieldCount; ++i) {
        QLineEdit* box = txtField[i];
        const QVariant value = row->field(box->property(TagProperty).toString());
        box->setText(value.isNull() ? QString() : value.toString());
        loaded_[i] = {value, box->text()};
    }
}

void frmEditProgram::cmdSave_Click() {
    qint32 code = 0;
    if (!codeOfRecord(code)) return;
    ProgramRecord record;
    record.programCode = code;
    QStringList columns;
    for (int i = 0; i < FieldCount; ++i) {
        const QLineEdit* box = txtField[i];
        const QString tag = box->property(TagProperty).toString();
        // A box holds at most maxLength() characters: a field the user left
        // as it was shown goes back whole, as it was read.
        const bool untouched = loaded_[i] && box->text() == loaded_[i]->shown;
        record.setField(tag, untouched ? loaded_[i]->value : QVariant(box->text()));
        columns << tag;
    }
    // One statement for the row: all five values are stored or none; a row
    // that no longer exists is left alone, silently.
    Catalogue catalogue;
    catalogue.updateProgram(record, columns);
}

void frmEditProgram::cmdClose_Click() { close(); }
