/*
 * Builds the main window and runs its start-up. That start-up checks the catalogue file, asks the
 * first-start questions, loads the tab captions and cartridges, then shows the first tab. The list
 * is refilled through one ProgramListSource, kept for the window's life, from the current tab's
 * caption and the filter text. Widget signals and the list's events are routed through handler or
 * Ui::guard, so a RuntimeError raised in a handler reaches the guard. Form_Load must run before
 * any list refill, since it sets DatabasePath.
 */
#include "browser/frmMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <cstdio>

#include "browser/FirstStartFolder.h"
#include "browser/ProgramListSource.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "store/CatalogueCheck.h"
#include "support/FILES.h"

namespace {

// Set by the latest constructor and cleared only by the destructor of that same window.
frmMain* theInstance = nullptr;

// Designed positions are in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height) {
    const int t = Ui::TwipsPerPixel;
    return {left / t, top / t, width / t, height / t};
}

// Passed as cap to every refill, so the list never holds more than 32767 lines.
constexpr int ListCap = 32767;

// Declared noreturn, so callers write no code after it for the refused case.
[[noreturn]] void refuseCatalogue(const QString& why) {
    Ui::msgBox(why, Ui::Critical, Ui::ProgramTitle);
    Ui::endProgram();
}

// The first start's folder question, asked again after an answer that is
// refused; an empty answer ends the program.
QString askAtariFolder() {
    for (;;) {
        const FirstStartFolder::Answer answer = FirstStartFolder::fromAnswer(Ui::inputBox(
            QStringLiteral("Please enter the drive letter and path of where your Atari files are located"),
            Ui::ProgramTitle, QStringLiteral("D:\\Atari")));
        // A non-empty folder is always an accepted answer; an empty folder with a refusal means
        // the answer was refused and the question is asked again.
        if (!answer.folder.isEmpty()) return answer.folder;
        // Empty folder and empty refusal: nothing, or only blanks, was typed.
        if (answer.refusal.isEmpty()) {
            Ui::msgBox(QStringLiteral("Fatal Error! - You must supply a location!"), Ui::OkOnly,
                       Ui::ProgramTitle);
            Ui::endProgram();
        }
        Ui::msgBox(answer.refusal, Ui::Exclamation, Ui::ProgramTitle);
    }
}

}  // namespace

frmMain* frmMain::instance() { return theInstance; }

frmMain::frmMain(QWidget* parent) : QWidget(parent), listSource_(std::make_unique<ProgramListSource>()) {
    theInstance = this;
    setWindowTitle(Ui::ProgramTitle);
    setFixedSize(15360 / Ui::TwipsPerPixel, 11055 / Ui::TwipsPerPixel);

    prgList = new ProgramListBox(this);  // first in the tab order: it has the focus at start
    prgList->setGeometry(twips(2100, 360, 5235, 10035));
    QFont listFont(QStringLiteral("Arial"), 12);
    listFont.setBold(true);
    prgList->setFont(listFont);
    prgList->setStyleSheet(QStringLiteral("QListView { background-color: #E0E0E0; }"));

    CategoryTabs = new CategoryTabStrip(this);
    CategoryTabs->setGeometry(twips(60, 360, 2055, 10035));

    lblLabel[0] = new QLabel(QStringLiteral("Filter:"), this);
    lblLabel[0]->setGeometry(twips(1620, 60, 555, 255));
    txtSearch = new QLineEdit(this);
    txtSearch->setGeometry(twips(2220, 60, 5115, 285));
    lblLabel[1] = new QLabel(QStringLiteral("Files:"), this);
    lblLabel[1]->setGeometry(twips(5100, 10440, 1035, 195));
    lblLabel[2] = new QLabel(QStringLiteral("Total:"), this);
    lblLabel[2]->setGeometry(twips(6240, 10440, 1035, 195));

    const char* editCaptions[] = {"Add to Favourites", "Edit", "Delete"};
    // cmdEdit is indexed by this mapping, not by row: cmdEdit[0] is Favourites, cmdEdit[2] Edit,
    // cmdEdit[1] Delete, and cmdEdit_Click receives that array index.
    const int editIndex[] = {0, 2, 1};  // top to bottom: Favourites, Edit, Delete
    const int editTop[] = {8100, 8520, 8940};
    for (int row = 0; row < 3; ++row) {
        auto* button = new QPushButton(QString::fromLatin1(editCaptions[row]), this);
        button->setGeometry(twips(13560, editTop[row], 1695, 375));
        cmdEdit[editIndex[row]] = button;
    }
    cmdLoadUtilForm = new QPushButton(QStringLiteral("Utility"), this);
    cmdLoadUtilForm->setGeometry(twips(13560, 9360, 1695, 375));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setGeometry(twips(13560, 10020, 1695, 375));

    // Right of the list: the entry's picture at its natural size with the
    // name and description beside it, the settings panel below, clear of the
    // button column.
    imgProgramImage = new QLabel(this);
    imgProgramImage->setGeometry(500, 4, 336, 240);
    imgProgramImage->setScaledContents(true);
    // The hidden label keeps the default picture so it can be put back on imgProgramImage; the
    // shown image starts with it.
    imgDefault = new QLabel(this);
    imgDefault->setGeometry(imgProgramImage->geometry());
    imgDefault->setPixmap(SettingsPanel::defaultPicture());
    imgDefault->hide();
    imgProgramImage->setPixmap(imgDefault->pixmap());

    auto* nameCaption = new QLabel(QStringLiteral("Name:"), this);
    nameCaption->setGeometry(844, 4, 174, 16);
    txtName = new QLineEdit(this);
    txtName->setGeometry(844, 20, 174, 22);
    auto* descriptionCaption = new QLabel(QStringLiteral("Description:"), this);
    descriptionCaption->setGeometry(844, 48, 174, 16);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setGeometry(844, 64, 174, 180);
    txtDescription->setTabChangesFocus(true);
    txtDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap

    settings = new SettingsPanel(this);
    settings->setGeometry(QRect(QPoint(500, 248), SettingsPanel::Size));
    cmbResCart = settings->cmbResCart;
    QWidget* const snapFrames[] = {settings->frame8Bit, settings->frameAtari};
    const QRect snapPlaces[] = {SettingsPanel::Places::cmdSnapPicture0,
                                SettingsPanel::Places::cmdSnapPicture1};
    for (int i = 0; i < 2; ++i) {
        cmdSnapPicture[i] = new QPushButton(QStringLiteral("&Take Picture"), snapFrames[i]);
        cmdSnapPicture[i]->setGeometry(snapPlaces[i]);
        cmdSnapPicture[i]->setToolTip(
            QStringLiteral("Snaps a picture of the currently running Atari program"));
    }
    // Index 0 sits in the 8-bit frame and index 1 in the 5200 frame.
    cmdSnapPicture[1]->hide();  // 5200 entries only
    setUpLaunch();
    setUpCapture();
    fitCaptions();

    // A tab click runs through the same guard as the buttons.
    CategoryTabs->onTabActivate = [this](int index) {
        handler([this, index] { CategoryTabs_TabActivate(index); })();
    };
    // The list raises its user events through this guard; onClick from setListIndex bypasses it
    // and reaches the caller.
    prgList->eventGuard = [](const std::function<void()>& event) { Ui::guard(event); };
    prgList->onClick = [this] { prgList_Click(); };
    prgList->onDblClick = [this] { prgList_DblClick(); };
    prgList->onKeyPress = [this](int code) { prgList_KeyPress(code); };
    connect(txtSearch, &QLineEdit::textChanged, this, handler([this] { txtSearch_Change(); }));
    connect(cmdClose, &QPushButton::clicked, this, handler([this] { cmdClose_Click(); }));
    connect(cmdLoadUtilForm, &QPushButton::clicked, this, handler([this] { cmdLoadUtilForm_Click(); }));
    for (int i = 0; i < int(cmdEdit.size()); ++i)
        connect(cmdEdit[i], &QPushButton::clicked, this, handler([this, i] { cmdEdit_Click(i); }));
}

frmMain::~frmMain() {
    if (theInstance == this) theInstance = nullptr;
}

// The body is moved into the returned lambda, so each connection owns its copy and runs it inside
// Ui::guard on every call.
std::function<void()> frmMain::handler(std::function<void()> body) {
    return [body = std::move(body)] { Ui::guard(body); };
}

void frmMain::Form_Load() {
    // Centres horizontally in twips and places the window at the top: a screen 19200 twips wide
    // and the 1024-pixel window (15360 twips) give (19200 - 15360) / 2 = 1920 twips, or 128
    // pixels.
    move(int(float(Ui::screenWidthTwips() - width() * Ui::TwipsPerPixel) / 2.0f) / Ui::TwipsPerPixel, 0);

    DatabasePath = Drives::currentDirectory() + QStringLiteral("\\Atari.mdb");
    // A missing file ends the program: first with the reason the folder cannot be reached, if
    // there is one, otherwise with the shortcut message after the path is written to stderr.
    if (!FileExists(DatabasePath)) {
        if (const QString why = CatalogueCheck::unreachableFolder(DatabasePath); !why.isEmpty())
            refuseCatalogue(why);
        std::fprintf(stderr, "orvalle: no Atari.mdb in %s (%s), the working folder where it is looked for\n",
                     QFile::encodeName(QDir::currentPath()).constData(),
                     Drives::currentDirectory().toUtf8().constData());
        Ui::msgBox(
            QStringLiteral("Error! - Cannot locate Atari.mdb - please check the properties of this shortcut"),
            Ui::OkOnly, Ui::ProgramTitle);
        Ui::endProgram();
    }
    // A file the program cannot use ends it here, before anything is written.
    try {
        // Runs before the first-start questions, so a refused file ends the program with nothing
        // written to it.
        CatalogueCheck::prepareForStartUp(DatabasePath);
    } catch (const RuntimeError& e) {
        refuseCatalogue(e.description());
    }

    try {
        Catalogue db;
        const std::optional<ConfigRecord> config = db.config();
        // No configuration row means a first start.
        if (!config) {
            WinVersion = Ui::msgBox(QStringLiteral("Are you running Windows XP?"), Ui::YesNo,
                                    Ui::ProgramTitle) == Ui::Yes
                             ? QStringLiteral("XP")
                             : QStringLiteral("98");
            AtariFolder = askAtariFolder();
            // The new configuration and the move of every stored path to the folder's drive are
            // committed together. The folder is never empty here, so at(0) is its drive letter.
            auto tx = db.transaction();
            db.addConfig(WinVersion, AtariFolder);
            db.moveToDrive(AtariFolder.at(0));
            tx->commit();
        } else {
            WinVersion = config->windowsVersion.toString().trimmed();
            AtariFolder = config->atariDir.toString().trimmed();
        }
    } catch (const RuntimeError& e) {
        // Only a file that is not a catalogue is refused here; any other error goes on to the
        // caller.
        if (e.number() != Catalogue::NotACatalogueError) throw;
        refuseCatalogue(e.description());
    }

    loadTabs();
    GeneralInit();
    // Called directly, not through the tab strip, so a failure here reaches Form_Load's caller.
    CategoryTabs_TabActivate(0);
}

void frmMain::Form_Unload() {
    // The list's connection is the last one: the catalogue's log files go with it.
    listSource_ = std::make_unique<ProgramListSource>();
    Ui::endProgram();
}

void frmMain::loadTabs() {
    Catalogue db;
    for (const TabRecord& tab : db.tabs()) {
        // Tab codes count from 1 and tabs from 0; a code outside 1..24 makes an index the strip
        // ignores for captions. The current tab is left on the last row's tab until
        // CategoryTabs_TabActivate(0).
        CategoryTabs->setCurrentTab(tab.tabCode - 1);
        CategoryTabs->setCurrentCaption(tab.tabName.isNull() ? QString() : tab.tabName.toString());
    }
    cmbResCart->clear();
    // Item data 0 stands for no cartridge; the rest carry their cartridge codes.
    cmbResCart->addItemWithData(QStringLiteral("No Cartridge"), 0);
    for (const CartridgeRecord& cart : db.cartridges())
        cmbResCart->addItemWithData(cart.cartName, cart.cartCode);
}

void frmMain::GeneralInit() {
    Catalogue db;
    lblLabel[2]->setText(QStringLiteral("Total: %1").arg(db.countCategory(QStringLiteral("Everything"))));
}

void frmMain::CategoryTabs_TabActivate(int TabToActivate) {
    CurrentTab = TabToActivate;
    CategoryTabs->setCurrentTab(CurrentTab);
    // An empty caption refills nothing, so a tab without a name keeps the previous list.
    UpdateListBox(CategoryTabs->currentCaption());
}

void frmMain::UpdateListBox(const QString& pCaption) {
    if (pCaption.isEmpty()) return;
    // The current SearchText is applied, so changing tabs keeps the filter.
    prgList->setLines(listSource_->lines(DatabasePath, pCaption, SearchText, ListCap));
    lblLabel[1]->setText(QStringLiteral("Files: %1").arg(prgList->listCount()));
    try {
        // setListIndex runs prgList_Click through onClick, and it is called again on the next
        // line. On an empty list, setListIndex raises 380 before either call.
        prgList->setListIndex(0);
        prgList_Click();
    } catch (const RuntimeError&) {
        // An empty list: the details panel keeps what it showed.
    }
}

void frmMain::prgList_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        prgList_DblClick();
        return;
    }
    // setText raises textChanged, which runs txtSearch_Change through its handler and refills the
    // list with the new filter.
    txtSearch->setText(txtSearch->text() + QChar(keyAscii));
    SearchText = txtSearch->text();
    UpdateListBox(QString());
}

void frmMain::txtSearch_Change() {
    // Lets pending events run before the text is read.
    Ui::doEvents();
    SearchText = txtSearch->text();
    // Reasserts the window's tab in case the strip's current tab has moved.
    CategoryTabs->setCurrentTab(CurrentTab);
    UpdateListBox(CategoryTabs->currentCaption());
}

void frmMain::cmdClose_Click() { Form_Unload(); }

void frmMain::cmdLoadUtilForm_Click() {
    if (showUtilityForm) showUtilityForm();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The close is accepted and the program is then ended through Form_Unload.
    event->accept();
    Form_Unload();
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape runs the Close button's code under the same guard as its click.
        handler([this] { cmdClose_Click(); })();
        return;
    }
    QWidget::keyPressEvent(event);
}
