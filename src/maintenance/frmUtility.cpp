/*
 * Builds a fixed-size maintenance dialog with three pages, every position given in twips and
 * divided down to pixels, the page controls shifted up by the tab row's height. The constructor
 * first calls the three build functions, which create the controls and store them in members, then
 * wires each button to its handler through Ui::guard, so the connects depend on the builders
 * having run. After placing, FitCaption groups resize controls whose captions need room, each up
 * to a given right limit. Escape is turned into a click on Close, and a close request is refused
 * while rebuilding_ is set.
 */
#include "maintenance/frmUtility.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "platform/ui/FitCaption.h"
#include "platform/ui/Ui.h"

namespace {

// The window is designed in twips, 15 to the pixel.
int px(int twips) { return twips / Ui::TwipsPerPixel; }
// Each value is divided by 15 with truncation: a width of 8115 twips becomes 541 pixels, one of
// 195 becomes 13.
QRect twips(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

// Controls on the pages are placed from the top of the page control, whose
// own tab row takes about this much of it.
constexpr int PageHeaderTwips = 300;
// The tab row is subtracted from top and clamped at 0: a top of 240 becomes 0, one of 2340 becomes
// 2040, that is 136 pixels.
QRect onPage(int left, int top, int width, int height) {
    return twips(left, std::max(0, top - PageHeaderTwips), width, height);
}

// Default size of the page labels, 77 by 13 pixels.
constexpr int LabelWidth = 1155;
constexpr int LabelHeight = 195;

const QString NameTip = QStringLiteral("Name of the Tab - User definable");
const QString SourceTip =
    QStringLiteral("Path to add Atari files from (subdirs will be scanned and their contents added)");
const QString EverythingTip = QStringLiteral(
    "This can take a long time but is required for accurate counts and \"Find Unique\" function.");

// The sentences are joined by runs of 2, 7 and 33 spaces; the label that shows this text wraps its
// words.
const QString FindUniqueHelp =
    QStringLiteral(
        "This function scans a directory tree (\"Source Dir:\") including sub-dirs looking for "
        "programs that do not already exist in the main library.") +
    QString(2, QLatin1Char(' ')) +
    QStringLiteral("If a new program is found it is placed in the \"Destination Dir:\" folder.") +
    QString(7, QLatin1Char(' ')) +
    QStringLiteral(
        "In order for this function to work properly, the \"Everything\" category in the database "
        "must be up to date.") +
    QString(2, QLatin1Char(' ')) +
    QStringLiteral(
        "To ensure that it is, go to the \"Tab Management\" tab, make sure the \"Rebuild "
        "\"Everything\" Category\" checkbox is checked and then refresh one of the tabs (this may "
        "take a lot of time)") +
    QString(33, QLatin1Char(' ')) +
    QStringLiteral(
        "Please note: only potential Atari files (.atr,.exe,.xex,.bas,.bin,.com,.dcm,.pro) will be "
        "scanned.");

// Top of grid row i: rows 0 to 23 one below the other, row 24 below the line.
int rowTop(int row) { return row == frmUtility::CartridgeRow ? 7800 : 420 + 300 * row; }

// The block above the tick boxes: a label that reports its double-click.
class DoubleClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Set by the constructor to run lblAll_DblClick; while empty a double-click does nothing.
    std::function<void()> onDblClick;

protected:
    // Only a left-button double-click calls onDblClick, and only when one is set.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onDblClick) onDblClick();
    }
};

}  // namespace

frmUtility::frmUtility(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUtility"));
    setWindowTitle(QStringLiteral("Orvalle Utility Form"));
    if (parent) setWindowIcon(parent->windowIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);  // the controls take the window's font
    // 8145 by 9300 twips gives a window of 543 by 620 pixels that cannot be resized.
    setFixedSize(px(8145), px(9300));

    tabUtility = new QTabWidget(this);
    tabUtility->setObjectName(QStringLiteral("tabUtility"));
    // The tab control fills the window except the strip at the bottom where Close sits (8715 twips
    // tall, Close at 8820).
    tabUtility->setGeometry(twips(0, 0, 8115, 8715));
    auto* tabManagement = new QWidget;
    auto* findUnique = new QWidget;
    auto* advanced = new QWidget;
    tabUtility->addTab(tabManagement, QStringLiteral("Tab Management"));
    tabUtility->addTab(findUnique, QStringLiteral("Find Unqiue"));
    tabUtility->addTab(advanced, QStringLiteral("Advanced"));
    // The builders store each control in its member; everything after this, the connects included,
    // reads those pointers.
    buildTabManagementPage(tabManagement);
    buildFindUniquePage(findUnique);
    buildAdvancedPage(advanced);
    tabUtility->setCurrentIndex(0);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(twips(6600, 8820, 1455, 375));
    // Close keeps its right edge and may grow leftwards as far as x 0 when its caption needs more
    // width.
    FitCaption::fitGroup({FitCaption::aloneTowardsLeft(cmdClose, 0)});

    // No button is the default one: Enter in a box does nothing.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Wraps a handler so each click runs it inside Ui::guard; body is moved into the returned
    // lambda, so each connection holds its own copy.
    const auto guarded = [](std::function<void()> body) {
        return [body = std::move(body)] { Ui::guard(body); };
    };
    connect(cmdClose, &QPushButton::clicked, this, guarded([this] { cmdClose_Click(); }));
    connect(cmdSaveTabInfo, &QPushButton::clicked, this, guarded([this] { cmdSaveTabInfo_Click(); }));
    connect(cmdRebuild, &QPushButton::clicked, this, guarded([this] { cmdRebuild_Click(); }));
    connect(cmdFindNewFiles, &QPushButton::clicked, this, guarded([this] { cmdFindNewFiles_Click(); }));
    connect(Command1, &QPushButton::clicked, this, guarded([this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, guarded([this] { Command2_Click(); }));
    // i is captured by value, so each picker button passes its own row to cmdTabSource_Click.
    for (int i = 0; i < GridRows; ++i)
        connect(cmdTabSource[i], &QPushButton::clicked, this, guarded([this, i] { cmdTabSource_Click(i); }));
    // The cast holds because buildTabManagementPage made lblAll a DoubleClickLabel; its handler is
    // stored in onDblClick rather than connected.
    static_cast<DoubleClickLabel*>(lblAll)->onDblClick = guarded([this] { lblAll_DblClick(); });
    connect(cmdRename, &QPushButton::clicked, this, guarded([this] { cmdRename_Click(); }));
    connect(cmdUnArcMD, &QPushButton::clicked, this, guarded([this] { cmdUnArcMD_Click(); }));
    connect(cmdUnZipFiles, &QPushButton::clicked, this, guarded([this] { cmdUnZipFiles_Click(); }));
}

frmUtility::~frmUtility() = default;

void frmUtility::buildTabManagementPage(QWidget* page) {
    // A small filled block at the top-left corner above the tick column; onPage puts it at y 0.
    auto* all = new DoubleClickLabel(page);
    all->setObjectName(QStringLiteral("lblAll"));
    all->setGeometry(onPage(120, 240, 195, 135));
    all->setAutoFillBackground(true);
    QPalette workspace = all->palette();
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Mid));  // the application workspace colour
    all->setPalette(workspace);
    lblAll = all;

    // Each row is a tick box, a name box, a source box and a "..." picker, all at rowTop(i): row
    // 3, for example, sits at 1320 twips, 1020 after the tab row, 68 pixels.
    for (int i = 0; i < GridRows; ++i) {
        const int top = rowTop(i);
        chkSelected[i] = new QCheckBox(page);
        chkSelected[i]->setObjectName(QStringLiteral("chkSelected%1").arg(i));
        chkSelected[i]->setGeometry(onPage(120, top, 255, 255));

        txtTabName[i] = new QLineEdit(page);
        txtTabName[i]->setObjectName(QStringLiteral("txtTabName%1").arg(i));
        txtTabName[i]->setGeometry(onPage(420, top, 2655, 285));
        txtTabName[i]->setToolTip(NameTip);

        txtTabSource[i] = new QLineEdit(page);
        txtTabSource[i]->setObjectName(QStringLiteral("txtTabSource%1").arg(i));
        txtTabSource[i]->setGeometry(onPage(3120, top, 4395, 285));
        txtTabSource[i]->setToolTip(SourceTip);

        cmdTabSource[i] = new QPushButton(QStringLiteral("..."), page);
        cmdTabSource[i]->setObjectName(QStringLiteral("cmdTabSource%1").arg(i));
        cmdTabSource[i]->setGeometry(onPage(7560, top, 435, 255));
    }
    // The cartridge row's name is fixed.
    txtTabName[CartridgeRow]->setText(QStringLiteral("Resident Cartridges"));
    // Disabled so the fixed name cannot be edited.
    txtTabName[CartridgeRow]->setEnabled(false);

    auto* line2 = new QFrame(page);
    line2->setObjectName(QStringLiteral("Line2"));
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    // A 30-twip line centred on 7680, between row 23 at 7320 and the cartridge row at 7800.
    line2->setGeometry(onPage(120, 7680 - 15, 7860, 30));

    cmdRebuild = new QPushButton(QStringLiteral("&Rebuild Selected"), page);
    cmdRebuild->setObjectName(QStringLiteral("cmdRebuild"));
    cmdRebuild->setGeometry(onPage(60, 8220, 1455, 375));

    chkRebuildEverything = new QCheckBox(QStringLiteral("Rebuild \"Everything\" Category"), page);
    chkRebuildEverything->setObjectName(QStringLiteral("chkRebuildEverything"));
    chkRebuildEverything->setGeometry(onPage(2640, 8220, 2835, 255));
    chkRebuildEverything->setToolTip(EverythingTip);

    cmdSaveTabInfo = new QPushButton(QStringLiteral("&Save"), page);
    cmdSaveTabInfo->setObjectName(QStringLiteral("cmdSaveTabInfo"));
    cmdSaveTabInfo->setGeometry(onPage(6540, 8220, 1455, 375));

    using FitCaption::alone;
    using FitCaption::Spacing;
    // The pickers form one entry with the page edge as limit; each other control is bounded by the
    // left edge of the next one in its row, so growing captions do not run into it.
    QList<FitCaption::Control> pickers;
    for (QPushButton* picker : cmdTabSource) pickers << FitCaption::Control{picker};
    FitCaption::fitGroup({alone(cmdRebuild, chkRebuildEverything->x() - Spacing),
                          alone(chkRebuildEverything, cmdSaveTabInfo->x() - Spacing),
                          alone(cmdSaveTabInfo, pageEdge()),
                          {{pickers}, pageEdge()}});
}

// The right limit for fitted controls: the tab control's width less two FitCaption::Spacing.
int frmUtility::pageEdge() const { return tabUtility->width() - 2 * FitCaption::Spacing; }

namespace {

// The object name takes index, so lblLabel[i] is named lblLabel followed by i; width and height
// default to the label size above.
QLabel* label(QWidget* page, int index, const QString& caption, int left, int top, int width = LabelWidth,
              int height = LabelHeight) {
    auto* l = new QLabel(caption, page);
    l->setObjectName(QStringLiteral("lblLabel%1").arg(index));
    l->setGeometry(onPage(left, top, width, height));
    return l;
}

// where is already in pixels; passing enabled false creates the box greyed out.
QLineEdit* textBox(QWidget* page, const char* name, const QString& text, QRect where, bool enabled = true) {
    auto* box = new QLineEdit(text, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(where);
    box->setEnabled(enabled);
    return box;
}

// Same pattern as textBox: where is in pixels and enabled false creates the button greyed out.
QPushButton* button(QWidget* page, const char* name, const QString& caption, QRect where,
                    bool enabled = true) {
    auto* b = new QPushButton(caption, page);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(where);
    b->setEnabled(enabled);
    return b;
}

}  // namespace

void frmUtility::buildFindUniquePage(QWidget* page) {
    // A tall word-wrapping help text at the top of the page, aligned to its top-left corner.
    lblLabel[7] = label(page, 7, FindUniqueHelp, 180, 660, 7755, 1395);
    lblLabel[7]->setWordWrap(true);
    lblLabel[7]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLabel[0] = label(page, 0, QStringLiteral("Source Dir:"), 120, 2340);
    txtSourceDir =
        textBox(page, "txtSourceDir", QStringLiteral("D:\\Atari\\__NEW\\"), onPage(1320, 2340, 3915, 285));
    lblLabel[1] = label(page, 1, QStringLiteral("Destination Dir:"), 120, 2640);
    txtDestDir =
        textBox(page, "txtDestDir", QStringLiteral("D:\\Atari\\_Unique\\"), onPage(1320, 2640, 3915, 285));
    cmdFindNewFiles = button(page, "cmdFindNewFiles", QStringLiteral("Analyze fileset for new items"),
                             onPage(2940, 3000, 2295, 495));

    // The button keeps its right edge under the boxes and grows to the left.
    FitCaption::fitGroup({{{{{lblLabel[0]}, {lblLabel[1]}}}, txtSourceDir->x() - FitCaption::Spacing},
                          FitCaption::aloneTowardsLeft(cmdFindNewFiles, lblLabel[0]->x())});
    // Its limit is its own right edge, so fitting may not widen it beyond its placed width.
    FitCaption::fitGroup({FitCaption::alone(lblLabel[7], lblLabel[7]->x() + lblLabel[7]->width())});
}

// Four rows of button, source box and, on three of them, pattern box, then the Tree button beside
// aTree; Command1, Text1, Text2, cmdRename and txtChars are created disabled.
void frmUtility::buildAdvancedPage(QWidget* page) {
    const QString source = QStringLiteral("Source Dir:");
    const QString patternCaption = QStringLiteral("File Spec:");

    lblLabel[4] = label(page, 4, source, 2040, 600);
    lblLabel[5] = label(page, 5, patternCaption, 4980, 600);
    Command1 =
        button(page, "Command1", QStringLiteral("Remove Duplicates"), onPage(180, 780, 1635, 375), false);
    Text1 =
        textBox(page, "Text1", QStringLiteral("D:\\Atari\\__NEW2\\"), onPage(2040, 840, 2895, 315), false);
    Text2 = textBox(page, "Text2", QStringLiteral("*.zip"), onPage(4980, 840, 1095, 315), false);

    lblLabel[2] = label(page, 2, source, 2040, 1380);
    lblLabel[3] = label(page, 3, patternCaption, 4980, 1380);
    cmdUnZipFiles = button(page, "cmdUnZipFiles", QStringLiteral("UnZip/Arc"), onPage(180, 1620, 1635, 315));
    txtUnZipSource =
        textBox(page, "txtUnZipSource", QStringLiteral("D:\\Atari\\__NEW\\"), onPage(2040, 1620, 2895, 315));
    txtUnZipSpec = textBox(page, "txtUnZipSpec", QStringLiteral("*.zip"), onPage(4980, 1620, 1095, 315));

    lblLabel[6] = label(page, 6, source, 2040, 2160);
    cmdRename = button(page, "cmdRename", QStringLiteral("Rename"), onPage(180, 2400, 1635, 315), false);
    txtRename =
        textBox(page, "txtRename", QStringLiteral("D:\\Atari\\__NEW\\"), onPage(2040, 2400, 2895, 315));
    txtChars = textBox(page, "txtChars", QStringLiteral("()"), onPage(4980, 2400, 1095, 315), false);

    lblLabel[10] = label(page, 10, source, 2040, 2880);
    lblLabel[9] = label(page, 9, patternCaption, 4980, 2880);
    cmdUnArcMD = button(page, "cmdUnArcMD", QStringLiteral("unArc && MkDir"), onPage(180, 3120, 1635, 315));
    txtUnARC = textBox(page, "txtUnARC", QStringLiteral("D:\\Atari\\"), onPage(2040, 3120, 2895, 315));
    txtUAext = textBox(page, "txtUAext", QStringLiteral("*.arc"), onPage(4980, 3120, 1095, 315));

    Command2 = button(page, "Command2", QStringLiteral("Tree"), onPage(2340, 3660, 1515, 315));
    aTree = new QTreeWidget(page);
    aTree->setObjectName(QStringLiteral("aTree"));
    aTree->setGeometry(onPage(4020, 3660, 3915, 4695));
    aTree->setHeaderHidden(true);

    lblLabel[8] =
        label(page, 8, QStringLiteral("These functions are not fully implemented yet"), 180, 8160, 7755, 375);

    using FitCaption::alone;
    using FitCaption::Spacing;
    // Every Source Dir label ends before the File Spec column, and every File Spec label before
    // the page edge.
    const int patterns = lblLabel[5]->x() - Spacing;
    FitCaption::fitGroup({alone(lblLabel[4], patterns),
                          alone(lblLabel[2], patterns),
                          alone(lblLabel[6], patterns),
                          alone(lblLabel[10], patterns),
                          alone(lblLabel[5], pageEdge()),
                          alone(lblLabel[3], pageEdge()),
                          alone(lblLabel[9], pageEdge()),
                          {{{{Command1}, {cmdUnZipFiles}, {cmdRename}, {cmdUnArcMD}}}, Text1->x() - Spacing},
                          alone(Command2, aTree->x() - Spacing)});
    // The note below the buttons ends where the tree begins.
    lblLabel[8]->resize(aTree->x() - Spacing - lblLabel[8]->x(), lblLabel[8]->height());
    // Fitted within the narrowed width just set, so it does not reach into the tree.
    FitCaption::fitGroup({alone(lblLabel[8], lblLabel[8]->x() + lblLabel[8]->width())});
}

// colour is read as 0x00BBGGRR: 0x0000FFFF gives red 255, green 255, blue 0. With the high bit set
// the low bits are not read at all; the Base brush of every colour group comes from the
// application palette for this box.
void frmUtility::setBackColor(QLineEdit* box, quint32 colour) {
    QPalette palette = box->palette();
    if (colour & 0x80000000u) {
        // A system colour: the one the platform's style gives the role. Only
        // the window background (5) is used here.
        const QPalette system = QApplication::palette(box);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Base, system.brush(group, QPalette::Base));
    } else {
        palette.setColor(QPalette::Base,
                         QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    }
    box->setPalette(palette);
}

// An unmodified Escape clicks Close, so cmdClose_Click runs through its guarded connection and
// QDialog's own Escape handling, which rejects the dialog, is not reached; every other key goes to
// QDialog.
void frmUtility::keyPressEvent(QKeyEvent* event) {
    // "&Close" is the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// While rebuilding_ is set the close is ignored and closeRequested_ remembers it; otherwise
// QDialog closes as usual.
void frmUtility::closeEvent(QCloseEvent* event) {
    if (rebuilding_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
