// The page "Tab Management": loading and saving the grid, the folder picker,
// the tick inverter, and closing the window.

#include <QCheckBox>
#include <QLineEdit>

#include "dialogs/cCommonDialog.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/CommonDialogs.h"
#include "store/Catalogue.h"
#include "support/FILES.h"

void frmUtility::showModal(QWidget* owner) {
    frmUtility form(owner);
    form.Form_Load();
    form.setModal(true);
    form.exec();
}

void frmUtility::Form_Load() { loadTabMgmt(); }

void frmUtility::loadTabMgmt() {
    QList<TabRecord> rows;
    {
        Catalogue db;
        rows = db.tabs();
    }
    for (const TabRecord& row : rows) {
        // A row whose code names no grid row has no boxes to fill.
        const int i = row.tabCode - 1;
        if (i < 0 || i >= GridRows) continue;
        txtTabName[i]->setText(row.tabName.isNull() ? QString() : row.tabName.toString());
        txtTabSource[i]->setText(row.tabSource.isNull() ? QString() : row.tabSource.toString());
    }
}

void frmUtility::saveTabMgmt() {
    // Each row is written on its own: rows stored before a failure stay.
    Catalogue db;
    for (int i = 0; i < GridRows; ++i) db.updateTab(i + 1, txtTabName[i]->text(), txtTabSource[i]->text());
}

void frmUtility::cmdSaveTabInfo_Click() { saveTabMgmt(); }

void frmUtility::cmdTabSource_Click(int Index) {
    // A folder is picked by picking any file in it.
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs args;
    args.Owner = CommonDialogs::windowHandle(this);
    if (dialog.VBGetOpenFileName(args)) txtTabSource[Index]->setText(GetFolderPath(args.Filename));
}

void frmUtility::lblAll_DblClick() {
    for (QCheckBox* box : chkSelected) box->setChecked(!box->isChecked());
}

// During a rebuild the window closes when the rebuild is over (closeEvent).
void frmUtility::cmdClose_Click() { close(); }
