#pragma once

#include "browser/CategoryTabStrip.h"
#include "browser/ProgramListBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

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

    // The details panel and the launch.
    void prgList_Click();
    void prgList_DblClick();

    // The entry commands on the selected line: 0 "Add to Favourites",
    // 1 "Delete", 2 "Edit".
    void cmdEdit_Click(int Index);

    // Opens the maintenance window modally; set by the program's start so
    // that this window does not depend on the maintenance code.
    std::function<void()> showUtilityForm;

    // Window state shared with the other parts of the window.
    QString WinVersion;
    int CurrentTab = 0;
    QString SearchText;

    // Controls.
    CategoryTabStrip* CategoryTabs;
    ProgramListBox* prgList;
    std::array<QLabel*, 3> lblLabel{};
    QLineEdit* txtSearch;
    QPushButton* cmdLoadUtilForm;
    QPushButton* cmdClose;
    std::array<QPushButton*, 3> cmdEdit{};
    QComboBox* cmbResCart;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Wraps an event handler so no failure escapes into the event loop.
    std::function<void()> handler(std::function<void()> body);
};
