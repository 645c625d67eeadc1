#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QPixmap>
#include <cmath>
#include <optional>

#include "browser/frmMain.h"
#include "platform/files/Drives.h"
#include "platform/files/PlainFile.h"
#include "store/Catalogue.h"
#include "support/FILES.h"

namespace {

// Which frame and machine picture a file ending stands for.
enum class Machine { EightBit, Other, Unknown };
struct MachineChoice {
    Machine machine = Machine::Unknown;
    int picture = -1;           // picAtari index for the other machines
    bool snapPicture1 = false;  // the frame's own "&Take Picture" (5200 only)
};

// ending: the last three characters of FileName1, lower-cased (".st" is one).
MachineChoice machineFor(const QString& ending) {
    static const QStringList eightBit = {QStringLiteral("xex"), QStringLiteral("bin"), QStringLiteral("cas"),
                                         QStringLiteral("bas"), QStringLiteral("rom"), QStringLiteral("atr"),
                                         QStringLiteral("dcm"), QStringLiteral("xfd"), QStringLiteral("xfz"),
                                         QStringLiteral("atz"), QStringLiteral("pro")};
    static const struct {
        const char* ending;
        int picture;
    } others[] = {{"msa", 3}, {".st", 3}, {"a26", 4}, {"a52", 5}, {"a78", 6}, {"jag", 7}, {"lnx", 8}};
    if (eightBit.contains(ending)) return {Machine::EightBit};
    for (const auto& other : others)
        if (ending == QLatin1String(other.ending)) return {Machine::Other, other.picture, other.picture == 5};
    return {};
}

// A stored value read as a number: none for Null and for text that is no number.
std::optional<double> numberOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    bool ok = false;
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A stored value as a list index (rounded as the 16-bit conversion rounds);
// none when it is no number or lies outside first..last.
std::optional<int> indexOf(const QVariant& value, int first, int last) {
    const auto number = numberOf(value);
    if (!number) return std::nullopt;
    const double rounded = std::nearbyint(*number);
    if (!(rounded >= first && rounded <= last)) return std::nullopt;
    return int(rounded);
}

// The Yes/No field as stored: non-zero numbers and "True" are true, Null false.
bool isTrue(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString &&
        value.toString().trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    const auto number = numberOf(value);
    return number && *number != 0;
}

}  // namespace

void frmMain::prgList_Click() {
    std::optional<ProgramRecord> row;
    QString atariDir;
    {
        Catalogue db;
        // Without a stored folder there is no picture to look for.
        if (const auto config = db.config(); config && !config->atariDir.isNull()) {
            atariDir = config->atariDir.toString();
            if (!atariDir.endsWith(QLatin1Char('\\'))) atariDir += QLatin1Char('\\');
        }
        // With no selected line this raises before anything has changed.
        row = db.programByCode(prgList->itemData(prgList->listIndex()));
    }
    if (!row) return;  // deleted while the list still shows it: the panel stays

    // The pictures are kept per tab the user looks at, not per the entry's
    // own category ("Favourites" has a folder of its own).
    CategoryTabs->setCurrentTab(CurrentTab);
    const QString caption = CategoryTabs->currentCaption();
    const QString name = row->name.isNull() ? QString() : row->name.toString();
    QPixmap picture;
    if (!atariDir.isEmpty()) {
        const QString path = atariDir + QStringLiteral("ProgramImages\\") + caption + QLatin1Char('\\') +
                             name + QStringLiteral(".jpg");
        // A file that cannot be read (the converter may still be writing it)
        // shows the default picture, like a missing one; so does a FIFO or a
        // device of that name, which is never opened to be read.
        if (QFile file; FileExists(path) && PlainFile::open(file, Drives::toHost(path))) {
            QImageReader reader(&file);
            picture = QPixmap::fromImageReader(&reader);
        }
    }
    imgProgramImage->setPixmap(picture.isNull() ? imgDefault->pixmap() : picture);

    for (int i = 3; i < int(settings->picAtari.size()); ++i) settings->picAtari[i]->hide();
    const QString fileName1 = row->fileName1.isNull() ? QString() : row->fileName1.toString();
    const MachineChoice choice = machineFor(fileName1.right(3).toLower());
    cmdSnapPicture[1]->hide();

    // A machine type that is no index of the three boxes leaves them as they
    // were, so the panel never shows an 8-bit entry with no machine chosen.
    const auto machineNumber = numberOf(row->machineType);
    const auto machineIndex = indexOf(row->machineType, 0, int(settings->chkOSType.size()) - 1);
    const bool keepMachineBoxes = choice.machine == Machine::EightBit && !machineIndex;
    if (choice.machine == Machine::EightBit) {
        settings->frame8Bit->show();
        settings->frameAtari->hide();
        if (machineIndex) settings->chkOSType[*machineIndex]->setValue(1);  // its Click selects the machine
    } else if (choice.machine == Machine::Other) {
        settings->frame8Bit->hide();
        settings->frameAtari->show();
        settings->picAtari[choice.picture]->show();
        if (choice.snapPicture1) cmdSnapPicture[1]->show();
    }

    // Only the ticks go; no machine is chosen by these unticks.
    if (machineNumber && !keepMachineBoxes) {
        const bool held = settings->InOSTypeClick;
        settings->InOSTypeClick = true;
        for (int i = 0; i < int(settings->chkOSType.size()); ++i)
            if (*machineNumber != i) settings->chkOSType[i]->setValue(0);
        settings->InOSTypeClick = held;
    }

    const bool basic = isTrue(row->basic);
    settings->chkBasic->setValue(basic ? 1 : 0);
    settings->chkBasic->setText(basic ? QStringLiteral("Basic On") : QStringLiteral("Basic Off"));

    const auto video = numberOf(row->video);
    const bool ntsc = video && *video == 262;
    const quint64 thisFill = ++detailsFills_;
    settings->chkNTSC->setValue(ntsc ? 1 : 0);
    // The video box's handler yields: a line selected meanwhile has been
    // filled by now, and the rest of this older entry must not overwrite it.
    if (detailsFills_ != thisFill) return;
    settings->chkNTSC->setText(ntsc ? QStringLiteral("NTSC") : QStringLiteral("PAL"));

    // The last item carrying the memory wins; none leaves the choice as it is.
    if (const auto memory = numberOf(row->memory)) {
        for (int i = 0; i < settings->cmbRAM->count(); ++i)
            if (*memory == settings->cmbRAM->itemDataOf(i)) settings->cmbRAM->setListIndex(i);
    }

    // -1 is a valid choice of nothing; anything else outside the list leaves
    // the box as it was.
    if (const auto artifact = indexOf(row->artifact, -1, settings->cmbArtifact->count() - 1))
        settings->cmbArtifact->setListIndex(*artifact);
    if (const auto stretch = indexOf(row->stretch, -1, settings->cmbStretch->count() - 1))
        settings->cmbStretch->setListIndex(*stretch);
    txtDescription->setPlainText(row->description.isNull() ? QString() : row->description.toString());
    txtName->setText(name);
}
