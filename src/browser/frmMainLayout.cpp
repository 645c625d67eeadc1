// The main window's captions, counters and buttons shown whole with the
// host's font, at their designed places.
#include <QGroupBox>

#include "browser/frmMain.h"
#include "platform/ui/FitCaption.h"

namespace {

// The counters' widest texts: the list holds at most 32,767 lines, and the
// catalogue is counted to 999,999 entries.
const QStringList FilesCounter = {QStringLiteral("Files: %1").arg(32767)};
const QStringList TotalCounter = {QStringLiteral("Total: %1").arg(999999)};

}  // namespace

void frmMain::fitCaptions() {
    using FitCaption::alone;
    using FitCaption::aloneTowardsLeft;
    using FitCaption::Spacing;

    // The settings panel widens into the free space on its right.
    const int panelWidth = settings->fitCaptions(width() - settings->x() - 2 * Spacing);
    cmdOptionSet->resize(panelWidth - 2 * cmdOptionSet->x(), cmdOptionSet->height());
    FitCaption::fitGroup({alone(cmdOptionSet, cmdOptionSet->x() + cmdOptionSet->width())});
    FitCaption::fitGroup({alone(cmdSnapPicture[0], UpDown1->x() - Spacing),
                          alone(cmdSnapPicture[1], settings->frameAtari->width() - Spacing)});

    // Below the list, the counters; "Total:" may reach the button column.
    const int buttonColumn = cmdClose->x();
    FitCaption::fitGroup({alone(lblLabel[1], lblLabel[2]->x() - Spacing, FilesCounter),
                          alone(lblLabel[2], buttonColumn - Spacing, TotalCounter)});
    FitCaption::fitGroup({aloneTowardsLeft(lblLabel[0], CategoryTabs->x())});

    // The button column grows to the left, over the free space below the panel.
    QList<FitCaption::Control> buttons;
    for (QPushButton* button : {cmdEdit[0], cmdEdit[2], cmdEdit[1], cmdLoadUtilForm, cmdClose})
        buttons << FitCaption::Control{button};
    FitCaption::fitGroup({{{buttons}, prgList->x() + prgList->width() + Spacing, true}});
}
