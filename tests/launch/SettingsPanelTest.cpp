/*
 * Drives a shown SettingsPanel directly and checks its starting widgets and lists. It also checks
 * the three machine boxes, which act as one choice and may adjust the memory box. Further tests
 * cover the captions of the Basic and video boxes, the indexes launchState reports, and the
 * resident-cartridge box, which writes the registry as soon as a cartridge is chosen. The
 * fixture's helpers read back which machine boxes are ticked and which of the nine pictures show,
 * and type into an editable combo box key by key. Only the cartridge test sets up a temporary
 * machine with a catalogue.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "launch/SettingsPanel.h"
#include "platform/RegistryReadBack.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

class SettingsPanelTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test starts from a freshly shown panel.
    SettingsPanelTest() { panel.show(); }

    // Only value 1 counts as ticked; 2, the greyed state chkBasic also takes, does not.
    QList<int> ticked() const {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            if (panel.chkOSType[i]->value() == 1) out << i;
        return out;
    }
    // Visibility is taken relative to the panel, so a picture in a hidden frame counts as not
    // shown. Pictures 0 to 2 sit in frame8Bit and the rest in frameAtari.
    QList<int> picturesShown() const {
        QList<int> out;
        for (int i = 0; i < 9; ++i)
            if (panel.picAtari[i]->isVisibleTo(&panel)) out << i;
        return out;
    }
    // Types into a combo box's text field as the user would.
    static void type(ListComboBox* box, const QString& text) {
        // Selecting all first makes the typed characters replace the box's text rather than add to
        // it.
        box->lineEdit()->selectAll();
        for (const QChar c : text) {
            // Each press carries only its text and key code 0, which the line edit inserts as
            // typed input.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box->lineEdit(), &press);
        }
    }

    SettingsPanel panel;
};

}  // namespace

TEST_F(SettingsPanelTest, StartsAsDesigned) {
    EXPECT_TRUE(panel.frame8Bit->isVisibleTo(&panel));
    EXPECT_FALSE(panel.frameAtari->isVisibleTo(&panel));
    EXPECT_EQ(ticked(), QList<int>{1});
    EXPECT_EQ(picturesShown(), QList<int>{1});
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(panel.picAtari[i]->pixmap().isNull()) << i;
        EXPECT_EQ(panel.picAtari[i]->parentWidget(), i < 3 ? panel.frame8Bit : panel.frameAtari) << i;
    }
    EXPECT_EQ(panel.chkOSType[0]->text(), "400/800 A");
    EXPECT_EQ(panel.chkOSType[1]->text(), "400/800 B");
    EXPECT_EQ(panel.chkOSType[2]->text(), "XL / XE");
    EXPECT_EQ(panel.chkNTSC->text(), "NTSC");
    EXPECT_EQ(panel.chkNTSC->value(), 1);
    EXPECT_EQ(panel.chkBasic->text(), "Basic Off");
    EXPECT_EQ(panel.chkBasic->value(), 0);

    // Index 7 reads "320 K (compy)" yet carries 321, so the memory value must come from item data,
    // not from the caption.
    const QList<qint32> ram = {4, 8, 16, 32, 48, 64, 128, 321, 320, 576, 1088};
    ASSERT_EQ(panel.cmbRAM->count(), ram.size());
    for (int i = 0; i < ram.size(); ++i) EXPECT_EQ(panel.cmbRAM->itemDataOf(i), ram[i]) << i;
    EXPECT_EQ(panel.cmbRAM->itemText(7), "320 K (compy)");
    EXPECT_EQ(panel.cmbRAM->itemText(10), "1088 K");
    EXPECT_EQ(panel.cmbArtifact->count(), 5);
    EXPECT_EQ(panel.cmbArtifact->itemText(4), "CTIA");
    EXPECT_EQ(panel.cmbStretch->count(), 3);
    EXPECT_EQ(panel.cmbStretch->itemText(2), "Scan Lines");
    // Each box starts with a text but no chosen item, so listIndex is -1 until an item is picked.
    for (auto [box, text] :
         {std::pair{panel.cmbRAM, "48 K"}, {panel.cmbArtifact, "None"}, {panel.cmbStretch, "None"}}) {
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->listIndex(), -1);
        EXPECT_TRUE(box->isEditable());
    }
    EXPECT_EQ(panel.cmbResCart->count(), 0);

    const std::map<int, QString> labels = {{3, "Artifacting:"},       {4, "Stretching:"}, {5, "Memory:"},
                                           {6, "Operating System:"},  {7, "Video Sys."},  {8, "Basic Cart."},
                                           {9, "Resident Cartridge:"}};
    for (const auto& [i, text] : labels) EXPECT_EQ(panel.lblLabel.at(i)->text(), text) << i;
    EXPECT_EQ(SettingsPanel::defaultPicture().size(), QSize(336, 240));
    EXPECT_FALSE(panel.InOSTypeClick);
}

TEST_F(SettingsPanelTest, MachineBoxesActAsOneChoiceWithItsMemoryLimit) {
    struct Case {
        const char* ram;  // typed or chosen before the click
        int machine;
        const char* ramAfter;
        int indexAfter;  // -2: as before the click
    } cases[] = {
        {"128 K", 0, "48 K", 4}, {"16 K", 0, "16 K", -2},
        {"32 K", 2, "64 K", 5},  {"320 K (compy)", 2, "320 K (compy)", -2},
        {"lots", 2, "64 K", 5},  {"lots", 1, "lots", -1},
        {"576 K", 1, "48 K", 4}, {"64 K", 2, "64 K", -2},
    };
    for (const Case& c : cases) {
        // Box 1 is clicked for machine 0 and box 0 otherwise, so the click below always changes
        // the choice and the handler runs.
        panel.chkOSType[c.machine == 0 ? 1 : 0]->click();  // start from another machine
        const int item = panel.cmbRAM->findText(c.ram);
        // "lots" is no item, so it is typed, which leaves listIndex at -1. On machine 2 it becomes
        // 64 K at item 5; on machine 1 it stays.
        if (item >= 0)
            panel.cmbRAM->setListIndex(item);
        else
            type(panel.cmbRAM, c.ram);
        const int before = panel.cmbRAM->listIndex();
        panel.chkOSType[c.machine]->click();
        EXPECT_EQ(ticked(), QList<int>{c.machine}) << c.ram;
        EXPECT_EQ(picturesShown(), QList<int>{c.machine}) << c.ram;
        EXPECT_EQ(panel.cmbRAM->text(), c.ramAfter) << c.ram;
        EXPECT_EQ(panel.cmbRAM->listIndex(), c.indexAfter == -2 ? before : c.indexAfter) << c.ram;
        // The guard must be false again after each click, or later setValue calls would skip the
        // handler.
        EXPECT_FALSE(panel.InOSTypeClick);
    }
    // A click on the ticked box, which unticks it, ticks it again.
    panel.chkOSType[2]->click();
    EXPECT_EQ(ticked(), QList<int>{2});
    EXPECT_EQ(picturesShown(), QList<int>{2});
}

TEST_F(SettingsPanelTest, ChoosingAMachineHidesThePicturesOfTheOtherFrame) {
    // Making frameAtari and pictures 5 and 8 visible shows that the choice hides pictures in both
    // frames, not only in frame8Bit.
    panel.frameAtari->setVisible(true);
    panel.picAtari[5]->setVisible(true);
    panel.picAtari[8]->setVisible(true);
    panel.chkOSType[0]->setValue(1);  // code runs the handler as a click would
    EXPECT_EQ(picturesShown(), QList<int>{0});
    EXPECT_EQ(ticked(), QList<int>{0});
}

TEST_F(SettingsPanelTest, HeldStateKeepsTheHandlerOut) {
    // While InOSTypeClick is true, setValue changes the ticks only; the pictures and the memory
    // text stay as they were.
    panel.InOSTypeClick = true;
    panel.chkOSType[1]->setValue(0);
    panel.chkOSType[2]->setValue(1);
    panel.InOSTypeClick = false;
    EXPECT_EQ(ticked(), QList<int>{2});
    EXPECT_EQ(picturesShown(), QList<int>{1});  // nothing but the ticks changed
    EXPECT_EQ(panel.cmbRAM->text(), "48 K");
    // Setting the value a box already has runs nothing.
    panel.picAtari[1]->setVisible(false);
    panel.chkOSType[2]->setValue(1);
    EXPECT_TRUE(picturesShown().isEmpty());
}

TEST_F(SettingsPanelTest, CaptionsFollowTheTicks) {
    struct Case {
        ValueCheckBox* box;
        int value;
        const char* caption;
    } cases[] = {
        {panel.chkBasic, 1, "Basic On"}, {panel.chkBasic, 0, "Basic Off"}, {panel.chkBasic, 2, "Basic Off"},
        {panel.chkNTSC, 0, "PAL"},       {panel.chkNTSC, 1, "NTSC"},
    };
    for (const Case& c : cases) {
        // Basic reads On only at 1, so the greyed value 2 reads Off like 0.
        c.box->setValue(c.value);
        EXPECT_EQ(c.box->text(), c.caption) << c.value;
    }
    // The user's clicks tick and untick, also from a greyed box.
    panel.chkBasic->setValue(2);
    // From 2 a click goes to 1, then clicks alternate between 0 and 1.
    panel.chkBasic->click();
    EXPECT_EQ(panel.chkBasic->text(), "Basic On");
    panel.chkBasic->click();
    EXPECT_EQ(panel.chkBasic->value(), 0);
    panel.chkBasic->click();
    EXPECT_EQ(panel.chkBasic->value(), 1);
}

TEST_F(SettingsPanelTest, LaunchStateReadsTheSelectedIndexes) {
    panel.cmbArtifact->setListIndex(3);
    panel.cmbStretch->setListIndex(1);
    EXPECT_EQ(panel.launchState().artifactIndex, 3);
    EXPECT_EQ(panel.launchState().stretchIndex, 1);
    EXPECT_EQ(panel.launchState().resCartIndex, -1);
    // launchState reads the chosen index, so typed text gives -1 though the box shows it.
    type(panel.cmbArtifact, "Mine");
    EXPECT_EQ(panel.cmbArtifact->text(), "Mine");
    EXPECT_EQ(panel.launchState().artifactIndex, -1);
}

TEST_F(SettingsPanelTest, ChoosingACartridgeWritesItAtOnce) {
    TempMachine m;
    m.installCatalogue();
    DatabasePath = "D:\\Atari\\Atari.mdb";
    {
        Catalogue catalogue;
        // The trailing blank in this path does not reach the registry values checked below.
        catalogue.addCartridge("Basic", "D:\\Atari\\Carts\\basic.rom ");
        // A row with a NULL path becomes list item 2.
        catalogue.connection().exec("INSERT INTO Cartridges (CartName, CartPath) VALUES ('Lost', NULL)");
    }
    // As the main window's loadTabs fills it.
    panel.cmbResCart->clear();
    // Item 0 is "No Cartridge" with data 0, and catalogue rows follow from item 1.
    panel.cmbResCart->addItemWithData("No Cartridge", 0);
    for (const CartridgeRecord& cart : Catalogue().cartridges())
        panel.cmbResCart->addItemWithData(cart.cartName, cart.cartCode);
    EXPECT_EQ(panel.cmbResCart->listIndex(), -1);
    EXPECT_TRUE(registryFileBytes().isEmpty());  // filling writes nothing

    auto choose = [&](int index) {
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted by hand.
        panel.cmbResCart->setCurrentIndex(index);
        emit panel.cmbResCart->activated(index);
        return registryValues();
    };
    QMap<QString, QString> values = choose(1);
    EXPECT_EQ(values.value("fileRomCartridge"), "\"D:\\\\Atari\\\\Carts\\\\basic.rom\"");
    EXPECT_EQ(values.value("fileRomCurrent"), "\"D:\\\\Atari\\\\Carts\\\\basic.rom\"");
    EXPECT_EQ(values.value("sysCartType"), "dword:00000000");
    EXPECT_EQ(panel.launchState().resCartIndex, 1);

    // Choosing item 0 writes empty strings into both path values.
    values = choose(0);
    EXPECT_EQ(values.value("fileRomCartridge"), "\"\"");
    EXPECT_EQ(values.value("fileRomCurrent"), "\"\"");
    choose(1);
    EXPECT_EQ(choose(2).value("fileRomCartridge"), "\"\"");  // a row without a path is no cartridge

    // A catalogue that cannot be opened: a message, and the registry keeps its values.
    choose(1);
    const QByteArray before = registryFileBytes();
    DatabasePath = "D:\\Atari\\Missing.mdb";
    // The scripted backend is created here, after the earlier choices, so only this failure's
    // message is recorded.
    Ui::ScriptedBackend ui;
    choose(0);
    EXPECT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(registryFileBytes(), before);
}
