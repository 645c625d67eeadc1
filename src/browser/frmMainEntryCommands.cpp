#include "browser/frmEditProgram.h"
#include "browser/frmMain.h"
#include "store/Catalogue.h"

void frmMain::cmdEdit_Click(int Index) {
    // With no selected line (an empty list, a filter that matches nothing)
    // there is no entry to act on.
    const int line = prgList->listIndex();
    if (line < 0 || line >= prgList->listCount()) return;
    const qint32 code = prgList->itemData(line);

    // None of the commands refills the list or the details panel: the line
    // stays as it is until the list is refilled.
    switch (Index) {
        case 0:
            // Only the category changes; the entry keeps its TabNumber, so a
            // rebuild of its own category takes it back. A row that is gone
            // is simply not updated.
            Catalogue().setCategory(code, QStringLiteral("Favourites"));
            break;
        case 1:
            // The row only; the entry's files and picture stay on disk. A row
            // that is already gone deletes nothing.
            Catalogue().deleteProgram(code);
            break;
        case 2: {
            // The editor loads and saves the row through connections of its
            // own; a row deleted while still listed leaves its boxes empty.
            frmEditProgram dlg(this);
            dlg.setProgramCode(code);
            dlg.showCentredModal();
            break;
        }
        default:
            break;
    }
}
