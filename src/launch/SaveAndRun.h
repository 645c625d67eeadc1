#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "store/Records.h"

// What "&Save settings and run this program" stores into the selected entry:
// the settings panel, the name and description and drive slots 2 to 4.
namespace SaveAndRun {

// The panel as the handler reads it.
struct PanelValues {
    std::array<int, 3> osTypeValues{};  // chkOSType(0..2), 1 = ticked
    int basicValue = 0;                 // chkBasic
    QString description;                // txtDescription
    QString name;                       // txtName
    int ntscValue = 1;                  // chkNTSC
    int ramIndex = -1;                  // cmbRAM: selected item, -1 when a size was typed
    qint32 ramItemData = 0;             //   and that item's data (the size in KB)
    int artifactIndex = -1;             // cmbArtifact
    int stretchIndex = -1;              // cmbStretch
    std::array<QString, 4> floppyTags;  // txtFloppy(0..3).Tag, the slots' full paths
};

// With ".atr" anywhere in slot 1's path (lower-cased): the slots filled one
// after another from slot 1, up to the first empty one (1 to 4); otherwise 0.
// A path of blanks is not empty.
qint16 driveCount(const std::array<QString, 4>& floppyTags);

struct Update {
    ProgramRecord values;
    QStringList columns;  // the fields to write, in order
};

// The fields written into the row programCode, in their order; nullopt when
// the memory box holds a typed text rather than a chosen size (nothing can
// be stored then).
std::optional<Update> updateOf(qint32 programCode, const PanelValues& panel);

// Shown when the memory size was typed instead of chosen.
inline const QString ChooseMemoryMessage =
    QStringLiteral("Please choose the memory size from the list. Nothing has been saved.");

}  // namespace SaveAndRun
