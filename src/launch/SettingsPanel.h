#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <array>
#include <map>

#include "launch/EmulatorRegistry.h"
#include "launch/ListComboBox.h"
#include "launch/ValueCheckBox.h"

class QGroupBox;
class QLabel;

// The settings panel of frmMain: the 8-bit settings frame frame8Bit with the
// machine type, memory, video system, BASIC, artifacting, stretching and
// resident cartridge controls and the machine pictures 0 to 2, and in the
// same place the frame frameAtari of the other machines with pictures 3 to 8.
// The main window places the panel (Size) and fills cmbResCart in loadTabs;
// the details panel sets the controls, which runs their Click handlers.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    static constexpr QSize Size{410, 284};

    // Places inside the frames for the controls that other parts of the
    // window put there (parent them to the frame, then setGeometry).
    struct Places {
        static constexpr QRect cmdSnapPicture0{178, 20, 110, 26};  // in frame8Bit
        static constexpr QRect cmdSnapPicture1{178, 20, 110, 26};  // in frameAtari
        static constexpr QRect cmdOptionSet{8, 244, 394, 30};      // in frame8Bit
        // Drive slot k (1 or 2) in frame8Bit: icon, number label, text box.
        static constexpr QRect imgFloppy(int k) { return {178, 26 + 28 * k, 32, 24}; }
        static constexpr QRect lblFloppyNum(int k) { return {214, 30 + 28 * k, 12, 16}; }
        static constexpr QRect txtFloppy(int k) { return {228, 28 + 28 * k, 174, 20}; }
    };

    QGroupBox* frame8Bit = nullptr;
    QGroupBox* frameAtari = nullptr;
    std::array<QLabel*, 9> picAtari{};  // 0..2 in frame8Bit, 3..8 in frameAtari
    std::array<ValueCheckBox*, 3> chkOSType{};
    ListComboBox* cmbRAM = nullptr;
    ValueCheckBox* chkNTSC = nullptr;
    ValueCheckBox* chkBasic = nullptr;
    ListComboBox* cmbArtifact = nullptr;
    ListComboBox* cmbStretch = nullptr;
    // Filled by the main window: "No Cartridge" with item data 0, then each
    // Cartridges.CartName with its CartCode (addItemWithData).
    ListComboBox* cmbResCart = nullptr;
    std::map<int, QLabel*> lblLabel;  // elements 3 to 9; 0 to 2 belong to the main window

    // While true, chkOSType_Click returns at once: held by chkOSType_Click
    // while it changes the boxes itself, and by the details panel while it
    // unticks boxes.
    bool InOSTypeClick = false;

    void chkBasic_Click();
    void chkNTSC_Click();
    void chkOSType_Click(qint16 Index);
    // Writes the chosen cartridge's path (read from the catalogue at
    // DatabasePath) into the emulator's registry values. When they cannot
    // be saved, the box goes back to the cartridge the registry holds.
    void cmbResCart_Click();
    // Selects the item of the cartridge that the registry holds ("No
    // Cartridge" for none; nothing when it is none of the items).
    void showRegistryCartridge();

    // What a launch reads from the panel.
    EmulatorRegistry::PanelState launchState() const;

    // Shows every caption and item whole with the host's font: the columns
    // of a row widen as their texts need and the panel with them, up to
    // maxWidth; beyond that the whole panel takes one smaller font. Returns
    // the panel's width.
    int fitCaptions(int maxWidth);

    // The picture shown for an entry that has none (336 x 240).
    static QPixmap defaultPicture();
};
