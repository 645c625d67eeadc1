// "&Rebuild Selected": the grid as the rebuild sees it, the rebuild itself,
// its closing message and the refresh of the main window.

#include <QCheckBox>
#include <QLineEdit>

#include "browser/frmMain.h"
#include "maintenance/Rebuild.h"
#include "maintenance/RebuildLock.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"

// The rows of the window's grid, read and coloured as the screen shows them.
class UtilityRebuildGrid final : public RebuildGrid {
public:
    explicit UtilityRebuildGrid(frmUtility& form) : form_(form) {}

    int rowCount() const override { return frmUtility::GridRows; }
    bool isTicked(int row) const override { return form_.chkSelected[row]->isChecked(); }
    QString tabName(int row) const override { return form_.txtTabName[row]->text(); }
    QString tabSource(int row) const override { return form_.txtTabSource[row]->text(); }
    bool rebuildEverything() const override { return form_.chkRebuildEverything->isChecked(); }
    void setRowColour(int row, quint32 colour) override {
        frmUtility::setBackColor(form_.txtTabName[row], colour);
        frmUtility::setBackColor(form_.txtTabSource[row], colour);
    }
    void yield() override { Ui::doEvents(); }

private:
    frmUtility& form_;
};

void frmUtility::cmdRebuild_Click() {
    // Held while the catalogue changes: a second rebuild, from a click let
    // in by this one's yields or from another copy of the program, is
    // refused and changes nothing.
    QString refusal;
    std::unique_ptr<RebuildLock> lock = RebuildLock::take(DatabasePath, &refusal);
    if (!lock) {
        Ui::msgBox(refusal, Ui::Exclamation, Ui::ProgramTitle);
        return;
    }
    rebuilding_ = true;
    struct Done {
        frmUtility& form;
        ~Done() { form.rebuilding_ = false; }
    } done{*this};

    UtilityRebuildGrid grid(*this);
    const QList<RebuildFailure> failures = RebuildSelected(grid, AtariFolder);
    lock.reset();
    if (failures.isEmpty())
        Ui::msgBox(QStringLiteral("Operation Complete!"), Ui::OkOnly, Ui::ProgramTitle);
    else
        Ui::msgBox(RebuildFailureMessage(failures), Ui::Exclamation, Ui::ProgramTitle);

    // The main window shows whatever the catalogue holds now, also after a
    // failure; a failure of its own is reported on its own.
    if (frmMain* main = frmMain::instance()) {
        Ui::guard([main] {
            main->loadTabs();
            main->GeneralInit();
            main->CategoryTabs_TabActivate(0);
        });
    }

    rebuilding_ = false;
    // A close asked for while the rebuild ran.
    if (closeRequested_) {
        closeRequested_ = false;
        close();
    }
}
