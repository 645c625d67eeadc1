/*
 * Builds the emulator settings panel by hand and handles its clicks. The machine-type boxes switch
 * pictures and force a memory size through MemoryRule, the Basic and NTSC boxes relabel
 * themselves, and a chosen resident cartridge is written to the emulator's registry values at
 * once. launchState hands the artifact, stretch and cartridge indexes to a launch, and fitCaptions
 * widens the panel so that its captions fit. Each handler runs inside Ui::guard and is connected
 * only after the start state is set.
 */
#include "launch/SettingsPanel.h"

#include <QGroupBox>
#include <QHash>
#include <QLabel>

#include "launch/MemoryRule.h"
#include "platform/RuntimeError.h"
#include "platform/settings/Registry.h"
#include "platform/ui/FitCaption.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

// The pictures live in a resource of this static library; naming it here keeps
// the linker from dropping it.
static void initPictures() { Q_INIT_RESOURCE(launch_pictures); }

namespace {

// Every picture in both frames takes this same place; chkOSType_Click hides all of them and shows
// only the chosen one.
const QRect PicturePlace{8, 18, 160, 100};

QLabel* label(QWidget* parent, const QString& caption, QRect place) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(place);
    l->setWordWrap(true);
    // Bottom alignment keeps a one-line caption next to the control below it, as a two-line one
    // is.
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

ValueCheckBox* checkBox(QWidget* parent, const QString& caption, QRect place) {
    auto* box = new ValueCheckBox(caption, parent);
    box->setGeometry(place);
    return box;
}

ListComboBox* comboBox(QWidget* parent, QRect place, const QStringList& items, const QList<int>& data,
                       const QString& text) {
    auto* box = new ListComboBox(parent);
    box->setGeometry(place);
    for (qsizetype i = 0; i < items.size(); ++i)
        box->addItemWithData(items.at(i), i < data.size() ? data.at(i) : 0);
    // Set after the items, so the start text counts as typed and listIndex stays -1 until a
    // choice; cmbStretch's "None" matches no item at all.
    box->setText(text);
    return box;
}

}  // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent) {
    initPictures();
    resize(Size);

    // Both frames take the same place; the details panel shows one of them.
    frame8Bit = new QGroupBox(this);
    frame8Bit->setGeometry(QRect(QPoint(0, 0), Size));
    frameAtari = new QGroupBox(this);
    frameAtari->setGeometry(QRect(QPoint(0, 0), Size));
    frameAtari->setVisible(false);
    for (int i = 0; i < 9; ++i) {
        // Pictures 0 to 2 go with the three machine boxes in frame8Bit; pictures 3 to 8 live in
        // frameAtari.
        picAtari[i] = new QLabel(i < 3 ? frame8Bit : frameAtari);
        picAtari[i]->setGeometry(PicturePlace);
        picAtari[i]->setScaledContents(true);
        picAtari[i]->setPixmap(QPixmap(QStringLiteral(":/pictures/machine%1.png").arg(i)));
        // Picture 1 matches chkOSType[1], which is ticked below as the start state.
        picAtari[i]->setVisible(i == 1);
    }

    lblLabel[6] = label(frame8Bit, QStringLiteral("Operating System:"), {8, 126, 200, 16});
    lblLabel[5] = label(frame8Bit, QStringLiteral("Memory:"), {300, 126, 100, 16});
    const QString machines[] = {QStringLiteral("400/800 A"), QStringLiteral("400/800 B"),
                                QStringLiteral("XL / XE")};
    for (int i = 0; i < 3; ++i) chkOSType[i] = checkBox(frame8Bit, machines[i], {8 + 92 * i, 144, 92, 20});
    // No handler runs for this setValue: the Click handlers are connected only at the end of the
    // constructor.
    chkOSType[1]->setValue(1);
    cmbRAM = comboBox(frame8Bit, {300, 142, 102, 22},
                      {QStringLiteral("4 K"), QStringLiteral("8 K"), QStringLiteral("16 K"),
                       QStringLiteral("32 K"), QStringLiteral("48 K"), QStringLiteral("64 K"),
                       QStringLiteral("128 K"), QStringLiteral("320 K (compy)"),
                       QStringLiteral("320 K (rambo)"), QStringLiteral("576 K"), QStringLiteral("1088 K")},
                      {4, 8, 16, 32, 48, 64, 128, 321, 320, 576, 1088}, QStringLiteral("48 K"));

    lblLabel[7] = label(frame8Bit, QStringLiteral("Video Sys."), {8, 174, 52, 30});
    lblLabel[8] = label(frame8Bit, QStringLiteral("Basic Cart."), {62, 174, 78, 30});
    lblLabel[3] = label(frame8Bit, QStringLiteral("Artifacting:"), {142, 174, 90, 30});
    lblLabel[4] = label(frame8Bit, QStringLiteral("Stretching:"), {234, 174, 78, 30});
    lblLabel[9] = label(frame8Bit, QStringLiteral("Resident Cartridge:"), {314, 174, 88, 30});
    chkNTSC = checkBox(frame8Bit, QStringLiteral("NTSC"), {8, 206, 52, 22});
    chkNTSC->setValue(1);
    chkBasic = checkBox(frame8Bit, QStringLiteral("Basic Off"), {62, 206, 78, 22});
    cmbArtifact = comboBox(frame8Bit, {142, 206, 90, 22},
                           {QStringLiteral("None"), QStringLiteral("Blue/Brown 1"),
                            QStringLiteral("Blue/Brown 2"), QStringLiteral("GTIA"), QStringLiteral("CTIA")},
                           {}, QStringLiteral("None"));
    cmbStretch = comboBox(frame8Bit, {234, 206, 78, 22},
                          {QStringLiteral("Normal"), QStringLiteral("Smooth"), QStringLiteral("Scan Lines")},
                          {}, QStringLiteral("None"));
    // Starts with no items and an empty text, so listIndex is -1 and cmbResCart_Click writes
    // nothing until an item is chosen.
    cmbResCart = comboBox(frame8Bit, {314, 206, 88, 22}, {}, {}, QString());

    // Connected after the start state is set: the designed state runs no handler.
    connect(chkBasic, &ValueCheckBox::Click, this, [this] { Ui::guard([this] { chkBasic_Click(); }); });
    connect(chkNTSC, &ValueCheckBox::Click, this, [this] { Ui::guard([this] { chkNTSC_Click(); }); });
    for (qint16 i = 0; i < 3; ++i)
        connect(chkOSType[i], &ValueCheckBox::Click, this,
                [this, i] { Ui::guard([this, i] { chkOSType_Click(i); }); });
    connect(cmbResCart, &ListComboBox::Click, this, [this] { Ui::guard([this] { cmbResCart_Click(); }); });
}

void SettingsPanel::chkBasic_Click() {
    chkBasic->setText(chkBasic->value() == 1 ? QStringLiteral("Basic On") : QStringLiteral("Basic Off"));
}

void SettingsPanel::chkNTSC_Click() {
    Ui::doEvents();
    chkNTSC->setText(chkNTSC->value() == 1 ? QStringLiteral("NTSC") : QStringLiteral("PAL"));
}

void SettingsPanel::chkOSType_Click(qint16 Index) {
    // Guards against re-entry while the boxes are being reset below.
    if (InOSTypeClick) return;
    // Checked before anything changes, so that a bad index cannot leave the
    // boxes half set and InOSTypeClick held.
    if (Index < 0 || Index >= static_cast<qint16>(chkOSType.size()))
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    InOSTypeClick = true;
    for (QLabel* picture : picAtari) picture->setVisible(false);
    // Unticking all and then ticking one keeps exactly one machine type ticked.
    for (ValueCheckBox* box : chkOSType) box->setValue(0);
    chkOSType[Index]->setValue(1);
    picAtari[Index]->setVisible(true);
    // Switching to XL/XE with "48 K" shown forces "64 K", item 5; switching to 400/800 with "128
    // K" shown forces "48 K", item 4.
    if (const auto memory = MemoryRule::adjustmentFor(Index, cmbRAM->text())) {
        // Text first, then index: setListIndex clears the typed flag that setText set, so
        // listIndex ends at the forced item.
        cmbRAM->setText(memory->text);
        cmbRAM->setListIndex(memory->item);
    }
    InOSTypeClick = false;
}

void SettingsPanel::cmbResCart_Click() {
    const int index = cmbResCart->listIndex();
    // A typed text or an empty selection leaves the registry as it is.
    if (index < 0) return;  // no item chosen: nothing to write
    QString path;
    {
        Catalogue catalogue;
        // A row without a path gives no cartridge, like "No Cartridge".
        if (const auto cartridge = catalogue.cartridgeByCode(cmbResCart->itemDataOf(index));
            cartridge && !cartridge->cartPath.isNull())
            path = cartridge->cartPath.toString();
    }
    try {
        EmulatorRegistry::apply(EmulatorRegistry::cartridgeChoiceWrites(path));
    } catch (const RuntimeError&) {
        // A launch with a cartridge chosen leaves the cartridge values as the
        // registry holds them: the box must not claim another one.
        showRegistryCartridge();
        // Rethrown after the box is reset, so the error still reaches the caller.
        throw;
    }
}

void SettingsPanel::showRegistryCartridge() {
    const QString held = Registry::readValues(HKEY_CURRENT_USER, EmulatorRegistry::KeyPath)
                             .value(QStringLiteral("fileromcartridge"))
                             .text;
    // An empty registry path shows item 0; otherwise nothing is selected until a cartridge with
    // the same path is found.
    int shown = held.isEmpty() ? 0 : -1;
    if (!held.isEmpty()) {
        QHash<qint32, QString> paths;
        for (const CartridgeRecord& cartridge : Catalogue().cartridges())
            if (!cartridge.cartPath.isNull()) paths.insert(cartridge.cartCode, cartridge.cartPath.toString());
        // Item 0 is skipped, as it stands for no cartridge; the path comparison counts case, so a
        // path differing only in case leaves nothing selected.
        for (int i = 1; i < cmbResCart->count() && shown < 0; ++i)
            if (paths.value(cmbResCart->itemDataOf(i)) == held) shown = i;
    }
    cmbResCart->setListIndex(shown);
}

EmulatorRegistry::PanelState SettingsPanel::launchState() const {
    // A typed text counts as -1, the same as no selection.
    return {cmbArtifact->listIndex(), cmbStretch->listIndex(), cmbResCart->listIndex()};
}

int SettingsPanel::fitCaptions(int maxWidth) {
    using FitCaption::Control;
    // The gap to the right of cmbResCart is kept as the margin when the panel widens.
    const int margin = frame8Bit->width() - (cmbResCart->x() + cmbResCart->width());
    const int limit = maxWidth - margin;
    // The cartridges' names are shown whole in the list; the box itself
    // makes room for its own line.
    const QList<FitCaption::Row> rows = {
        FitCaption::alone(lblLabel[6], lblLabel[5]->x() - FitCaption::Spacing),
        {{{{chkOSType[0]}}, {{chkOSType[1]}}, {{chkOSType[2]}}, {{lblLabel[5]}, {cmbRAM}}}, limit},
        {{{{lblLabel[7]}, {chkNTSC, {QStringLiteral("NTSC"), QStringLiteral("PAL")}}},
          {{lblLabel[8]}, {chkBasic, {QStringLiteral("Basic On"), QStringLiteral("Basic Off")}}},
          {{lblLabel[3]}, {cmbArtifact}},
          {{lblLabel[4]}, {cmbStretch}},
          {{lblLabel[9]}, {cmbResCart, {QStringLiteral("No Cartridge")}}}},
         limit},
    };
    const QList<int> edges = FitCaption::fitGroup(rows);
    // The panel only grows: the larger of edges 1 and 2 plus the margin, never less than Size's
    // width.
    const int width = std::max(Size.width(), std::max(edges.at(1), edges.at(2)) + margin);
    // Both frames cover the whole panel, so they take the same new width.
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(frame8Bit), static_cast<QWidget*>(frameAtari)})
        w->resize(width, w->height());
    return width;
}

QPixmap SettingsPanel::defaultPicture() {
    // Called here too, since this static function may run before any panel has been built.
    initPictures();
    return QPixmap(QStringLiteral(":/pictures/default.jpg"));
}
