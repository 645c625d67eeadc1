#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The maintenance window: the grid of the 25 catalogue categories (24 tabs of
// the main window and the folder of the resident cartridges) on the page
// "Tab Management", and the pages of the other maintenance tools.
//
// The main window's "Utility" opens a fresh window each time:
//
//     frmUtility::showModal(mainWindow);   // returns when it is closed
class frmUtility : public QDialog {
    Q_OBJECT

public:
    static constexpr int GridRows = 25;      // the count of chkSelected
    static constexpr int CartridgeRow = 24;  // the last row: resident cartridges

    explicit frmUtility(QWidget* parent = nullptr);
    ~frmUtility() override;

    // Loads a window, fills its grid and shows it modally over the owner.
    // A failure to fill the grid reaches the caller and no window is shown:
    // saving a grid that was never filled would blank the stored names.
    static void showModal(QWidget* owner);

    void Form_Load();
    void loadTabMgmt();
    void saveTabMgmt();

    void cmdSaveTabInfo_Click();
    void cmdTabSource_Click(int Index);
    void lblAll_DblClick();
    void cmdClose_Click();
    void cmdRebuild_Click();
    void cmdFindNewFiles_Click();
    void Command1_Click();  // "Remove Duplicates": created disabled, does nothing
    void Command2_Click();

    // Data of aTree's nodes: the key ("A" and the folder's column) and the tag.
    static constexpr int NodeKeyRole = Qt::UserRole;
    static constexpr int NodeTagRole = Qt::UserRole + 1;

    // True while a rebuild runs (its yields let other clicks in).
    bool rebuilding() const { return rebuilding_; }

    // Page "Advanced": the file tools.
    void cmdRename_Click();
    void cmdUnArcMD_Click();
    void cmdUnZipFiles_Click();

    // Controls of the window.
    QTabWidget* tabUtility = nullptr;
    QPushButton* cmdClose = nullptr;

    // Page "Tab Management".
    QLabel* lblAll = nullptr;
    std::array<QCheckBox*, GridRows> chkSelected{};
    std::array<QLineEdit*, GridRows> txtTabName{};
    std::array<QLineEdit*, GridRows> txtTabSource{};
    std::array<QPushButton*, GridRows> cmdTabSource{};
    QPushButton* cmdRebuild = nullptr;
    QCheckBox* chkRebuildEverything = nullptr;
    QPushButton* cmdSaveTabInfo = nullptr;

    // Page "Find Unqiue".
    QLineEdit* txtSourceDir = nullptr;
    QLineEdit* txtDestDir = nullptr;
    QPushButton* cmdFindNewFiles = nullptr;

    // Page "Advanced".
    QPushButton* Command1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* cmdUnZipFiles = nullptr;
    QLineEdit* txtUnZipSource = nullptr;
    QLineEdit* txtUnZipSpec = nullptr;
    QPushButton* cmdRename = nullptr;
    QLineEdit* txtRename = nullptr;
    QLineEdit* txtChars = nullptr;
    QPushButton* cmdUnArcMD = nullptr;
    QLineEdit* txtUnARC = nullptr;
    QLineEdit* txtUAext = nullptr;
    QPushButton* Command2 = nullptr;
    QTreeWidget* aTree = nullptr;

    // Labels of all pages, by their index.
    std::array<QLabel*, 11> lblLabel{};

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTabManagementPage(QWidget* page);
    void buildFindUniquePage(QWidget* page);
    void buildAdvancedPage(QWidget* page);
    // The right edge of the free space on a page.
    int pageEdge() const;
    // Paints a box's background with a colour value in the platform's form
    // (0x00BBGGRR, or 0x800000nn for system colour nn).
    static void setBackColor(QLineEdit* box, quint32 colour);

    bool rebuilding_ = false;
    // "&Close", Esc or the close box during a rebuild: the window closes
    // once the rebuild is over, not under it.
    bool closeRequested_ = false;
    // A click during a search's waits does not start a second search.
    bool findingNewFiles_ = false;

    friend class UtilityRebuildGrid;
};
