// "Analyze fileset for new items" on the page "Find Unqiue".

#include <QLineEdit>

#include "maintenance/FileTools.h"
#include "maintenance/FindNewFiles.h"
#include "maintenance/frmUtility.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

void frmUtility::cmdFindNewFiles_Click() {
    if (findingNewFiles_) return;
    findingNewFiles_ = true;
    struct Done {
        frmUtility& form;
        ~Done() { form.findingNewFiles_ = false; }
    } done{*this};

    Catalogue db;
    AtariModules::FindNewFilesReport report;
    for (const QString& pattern : AtariModules::FindNewFilesPatterns) {
        // The boxes are read afresh for every pattern: an edit made during
        // the search applies to the patterns still to come.
        const QString destination = txtDestDir->text();
        const QString source = txtSourceDir->text();
        const QString refusal = AtariModules::FindNewFilesRefusal(source, destination);
        if (!refusal.isEmpty()) {
            Ui::msgBox(refusal, Ui::Exclamation, Ui::ProgramTitle);
            return;
        }
        try {
            AtariModules::CopyNewFiles(db, destination, source, pattern, &report);
        } catch (const AtariModules::ToolStopped& stopped) {
            if (!report.isEmpty())
                Ui::msgBox(AtariModules::FindNewFilesMessage(report), Ui::Exclamation, Ui::ProgramTitle);
            Ui::msgBox(stopped.description(), Ui::Exclamation, Ui::ProgramTitle);
            return;
        }
    }
    Ui::msgBox(AtariModules::FindNewFilesMessage(report), report.isEmpty() ? Ui::OkOnly : Ui::Exclamation,
               Ui::ProgramTitle);
}
