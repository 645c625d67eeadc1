// The launch side of the main window: the launch itself, "&Save settings and
// run this program" and the drive slots beside the settings panel.
#include <QGroupBox>

#include "browser/frmMain.h"
#include "launch/Launcher.h"
#include "launch/SaveAndRun.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// The selected line's ProgramCode; none when no line is selected (an empty
// list, or a filter that matches nothing).
std::optional<qint32> selectedCode(const ProgramListBox& list) {
    const int line = list.listIndex();
    if (line < 0 || line >= list.listCount()) return std::nullopt;
    return list.itemData(line);
}

}  // namespace

void frmMain::setUpLaunch() {
    drives = new DriveSlots(settings->frame8Bit, this);
    txtFloppy = drives->txtFloppy;
    imgFloppy = drives->imgFloppy;
    drives->selectedProgramCode = [this] { return selectedCode(*prgList); };
    drives->attachList(prgList);
    drives->attachWindow(this);
    prgList->onMouseDown = [this](Qt::MouseButton) { drives->prgList_MouseDown(); };
    prgList->onMouseUp = [this](Qt::MouseButton) { drives->prgList_MouseUp(); };

    cmdOptionSet =
        new QPushButton(QStringLiteral("&Save settings and run this program"), settings->frame8Bit);
    cmdOptionSet->setGeometry(SettingsPanel::Places::cmdOptionSet);
    QFont bold = cmdOptionSet->font();
    bold.setBold(true);
    cmdOptionSet->setFont(bold);
    cmdOptionSet->setToolTip(QStringLiteral("Click here BEFORE running program"));
    connect(cmdOptionSet, &QPushButton::clicked, this, handler([this] { cmdOptionSet_Click(); }));
}

void frmMain::prgList_DblClick() {
    try {
        launchSelected();
    } catch (const Launcher::NotStarted& refused) {
        // A file moved away is no fault of the program: a plain message, not a run-time error.
        Ui::msgBox(refused.description(), Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);
    }
}

bool frmMain::launchSelected() {
    const std::optional<qint32> code = selectedCode(*prgList);
    if (!code) return false;  // nothing selected: nothing to start
    const std::optional<Launcher::Started> started =
        Launcher::launch(*code, settings->launchState(), WinVersion);
    if (!started) return false;  // the entry was deleted while still listed
    if (started->run) Run = *started->run;
    LastRunName = started->name;
    LastRunFile = started->fileName1;
    return true;
}

void frmMain::cmdOptionSet_Click() {
    const std::optional<qint32> code = selectedCode(*prgList);
    if (!code) return;
    SaveAndRun::PanelValues panel;
    for (int i = 0; i < 3; ++i) panel.osTypeValues[i] = settings->chkOSType[i]->value();
    panel.basicValue = settings->chkBasic->value();
    panel.description = txtDescription->toPlainText();
    panel.name = txtName->text();
    panel.ntscValue = settings->chkNTSC->value();
    panel.ramIndex = settings->cmbRAM->listIndex();
    if (panel.ramIndex >= 0) panel.ramItemData = settings->cmbRAM->itemDataOf(panel.ramIndex);
    panel.artifactIndex = settings->cmbArtifact->listIndex();
    panel.stretchIndex = settings->cmbStretch->listIndex();
    for (int i = 0; i < 4; ++i) panel.floppyTags[i] = txtFloppy[i]->Tag;

    const std::optional<SaveAndRun::Update> update = SaveAndRun::updateOf(*code, panel);
    if (!update) {
        Ui::msgBox(SaveAndRun::ChooseMemoryMessage, Ui::Exclamation, Ui::ProgramTitle);
        return;
    }
    // A value the launch would carry into its batch file that cannot be one
    // path: nothing is stored, so that nothing half-done is left.
    if (const QString refusal = Launcher::saveRefusal(*code, panel.name); !refusal.isEmpty()) {
        Ui::msgBox(refusal, Ui::Exclamation, Ui::ProgramTitle);
        return;
    }
    {
        Catalogue db;
        if (!db.programByCode(*code)) return;  // deleted while still listed: nothing to store or start
        db.updateProgram(update->values, update->columns);
    }
    prgList_Click();
    prgList_DblClick();
}
