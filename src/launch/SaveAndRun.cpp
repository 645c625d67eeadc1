/*
 * Turns the settings panel into the Programs fields the save writes, in their order. updateOf
 * refuses a typed memory size and uses driveCount for the Type field.
 */
#include "launch/SaveAndRun.h"

namespace SaveAndRun {

qint16 driveCount(const std::array<QString, 4>& floppyTags) {
    // Only slot 1 decides: "A.ATR" qualifies after lower-casing, and then slots "a.atr", "b.xex",
    // "" give 2, since later slots need no ".atr".
    if (!floppyTags[0].toLower().contains(QLatin1String(".atr"))) return 0;
    qint16 count = 0;
    while (count < 4 && !floppyTags[count].isEmpty()) ++count;
    return count;
}

std::optional<Update> updateOf(qint32 programCode, const PanelValues& panel) {
    // A typed memory text has no item data, so nothing is stored.
    if (panel.ramIndex < 0) return std::nullopt;
    Update update;
    update.values.programCode = programCode;
    auto set = [&update](const QString& column, const QVariant& value) {
        update.values.setField(column, value);
        if (!update.columns.contains(column)) update.columns << column;
    };
    // Every ticked box is written in turn: the last one wins.
    for (int i = 0; i < 3; ++i)
        if (panel.osTypeValues[i] == 1) set(QStringLiteral("MachineType"), i);
    set(QStringLiteral("Basic"), panel.basicValue == 1);
    set(QStringLiteral("Description"), panel.description);
    set(QStringLiteral("Name"), panel.name);
    set(QStringLiteral("Video"), panel.ntscValue == 1 ? 262 : 312);
    set(QStringLiteral("Memory"), panel.ramItemData);
    set(QStringLiteral("Artifact"), panel.artifactIndex);
    set(QStringLiteral("Stretch"), panel.stretchIndex);
    // Slot 1 (FileName1) is not written; FileName2 to FileName4 come from tags 1 to 3.
    for (int k = 2; k <= 4; ++k) set(QStringLiteral("FileName%1").arg(k), panel.floppyTags[k - 1]);
    set(QStringLiteral("Type"), driveCount(panel.floppyTags));
    return update;
}

}  // namespace SaveAndRun
