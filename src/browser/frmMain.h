#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "browser/CategoryTabStrip.h"
#include "browser/ProgramListBox.h"
#include "launch/DriveSlots.h"
#include "launch/SettingsPanel.h"

class ProgramListSource;

// The main window: category tabs, the program list with its filter and
// counters, and the panels of the other parts of the window.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's single instance, for the other windows (the maintenance
    // window refreshes it after a rebuild). Null before it is made.
    static frmMain* instance();

    // Start-up: place the window, find and open the catalogue, first-run
    // questions, then the tabs, the counter and tab 0.
    void Form_Load();
    void Form_Unload();

    void loadTabs();
    void GeneralInit();
    void UpdateListBox(const QString& pCaption);
    void CategoryTabs_TabActivate(int TabToActivate);
    void prgList_KeyPress(int keyAscii);
    void txtSearch_Change();
    void cmdClose_Click();
    void cmdLoadUtilForm_Click();

    // The details panel: shows the selected line's entry (picture, frame and
    // machine picture, settings, name, description). Raises RuntimeError when
    // no line is selected, before anything changes; UpdateListBox ignores
    // that. An entry deleted meanwhile leaves the panel as it was.
    void prgList_Click();
    // The launch of the selected line's entry (double-click, Enter, and
    // "&Save settings and run this program"). Nothing selected, or an entry
    // deleted meanwhile: nothing is written or started. An entry that cannot
    // be started for a reason of the user's files (Launcher::NotStarted)
    // gets a message box saying why.
    void prgList_DblClick();
    // The same launch, for the picture batch: true when it was started,
    // false for nothing selected or an entry deleted meanwhile; every
    // failure is raised, NotStarted too, for the batch to name at its end.
    bool launchSelected();
    // Stores the settings panel, name, description and drive slots into the
    // selected entry, shows it again and launches it.
    void cmdOptionSet_Click();

    // The entry commands on the selected line: 0 "Add to Favourites",
    // 1 "Delete", 2 "Edit".
    void cmdEdit_Click(int Index);

    // "&Take Picture": a click on either button captures the emulator that
    // runs now; the right button on the first one runs the batch down the
    // list from the selected line (frmMainCapture.cpp).
    void cmdSnapPicture_Click(int Index);
    void cmdSnapPicture_MouseUp(int Index, int Button, int Shift, float X, float Y);
    // The delay spinner: steps txtDelay between 0 and 30.
    void UpDown1_DownClick();
    void UpDown1_UpClick();

    // Opens the maintenance window modally; set by the program's start so
    // that this window does not depend on the maintenance code.
    std::function<void()> showUtilityForm;

    // Window state shared with the other parts of the window.
    QString WinVersion;
    int CurrentTab = 0;
    QString SearchText;
    // Set by each launch that found its entry; the six Run fields (RunBasic,
    // RunMachineType ...) by a launch of the general shape only.
    QString LastRunName;
    QString LastRunFile;
    EmulatorRegistry::RunFields Run;

    // Controls.
    CategoryTabStrip* CategoryTabs;
    ProgramListBox* prgList;
    std::array<QLabel*, 3> lblLabel{};
    QLineEdit* txtSearch;
    QPushButton* cmdLoadUtilForm;
    QPushButton* cmdClose;
    std::array<QPushButton*, 3> cmdEdit{};

    // The settings panel with the frames frame8Bit and frameAtari, the
    // machine pictures picAtari and InOSTypeClick; cmbResCart is its
    // resident-cartridge box, filled by loadTabs.
    SettingsPanel* settings;
    ListComboBox* cmbResCart;
    // "&Take Picture": element 0 in frame8Bit, element 1 in frameAtari
    // (shown for 5200 entries only).
    std::array<QPushButton*, 2> cmdSnapPicture{};
    // The entry's picture, and the hidden default picture shown when it has none.
    QLabel* imgProgramImage;
    QLabel* imgDefault;
    QLineEdit* txtName;
    QPlainTextEdit* txtDescription;
    // The drive slots (their Dragging state with them) and the save button,
    // in frame8Bit.
    DriveSlots* drives;
    std::array<FloppyTextBox*, 4> txtFloppy{};
    std::array<QLabel*, 4> imgFloppy{};
    QPushButton* cmdOptionSet;
    // The delay spinner beside its hidden box (nothing reads the box), and
    // the batch flag: set by a right click that starts a batch, cleared by
    // the next right click.
    QWidget* UpDown1;
    QLineEdit* txtDelay;
    bool BatchRunning = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpLaunch();   // frmMainLaunch.cpp
    void setUpCapture();  // frmMainCapture.cpp
    void fitCaptions();   // frmMainLayout.cpp
    // The single capture says why it made no picture; the batch's capture
    // answers it, for the batch to name at its end.
    void SnapRunningProgram();
    QString SnapProgram(qint16 Delay, const std::function<void(const QString& why)>& beforeProgramEnds);
    // Counts the details fills that reached the video box, so that a fill
    // can tell that another one ran inside that box's yield
    // (frmMainDetails.cpp).
    quint64 detailsFills_ = 0;
    // The list's rows, kept between refills.
    std::unique_ptr<ProgramListSource> listSource_;
    // Wraps an event handler so no failure escapes into the event loop.
    std::function<void()> handler(std::function<void()> body);
};
