// A registry file that cannot be written: each action that writes the
// emulator's settings (a launch, "Save settings and run this program", the
// cartridge choice) says so in a box titled "Orvalle", naming the registry
// file and why, and nothing is started with settings the user did not choose.
#include <sys/stat.h>

#include <QFile>
#include <functional>

#include "common/FileSizeLimit.h"
#include "launch/LaunchWindowTest.h"
#include "platform/RegistryReadBack.h"
#include "platform/settings/Registry.h"

namespace {

struct RegistryFailure : LaunchWindowTest {
    QString registry = Registry::filePath(HKEY_CURRENT_USER);

    // A first launch that works: the registry file holds Archon's settings,
    // and the batch file starts Archon.
    RegistryFailure() {
        Catalogue().addCartridge("Basic", "D:\\Atari\\Carts\\basic.rom");
        w.loadTabs();
        w.prgList->setListIndex(0);
        w.prgList_DblClick();
        EXPECT_TRUE(interpreterStarted(10000));
        QFile::remove(interpreter + ".args");
    }

    void expectShownAndNothingStarted(const char* action, const QString& reason, bool launch) {
        ASSERT_EQ(ui.shown.size(), 1) << action;
        const QString prompt = ui.shown[0].prompt;
        EXPECT_EQ(ui.shown[0].title, "Orvalle") << action;
        EXPECT_TRUE(prompt.contains(
            QStringLiteral("cannot be saved in the registry file %1 (%2).").arg(registry, reason)))
            << action << ": " << prompt.toStdString();
        EXPECT_EQ(prompt.endsWith("The emulator was not started."), launch)
            << action << ": " << prompt.toStdString();
        EXPECT_FALSE(interpreterStarted()) << action;
        EXPECT_TRUE(machine.batchBytes().startsWith("\"D:\\Atari\\Games\\Archon.ATR\"\r\n")) << action;
        EXPECT_EQ(w.LastRunName, "Archon") << action;
        ui.shown.clear();
    }
};

TEST_F(RegistryFailure, AReadOnlyRegistryFileIsNamedAndNothingStarts) {
    const QByteArray before = registryFileBytes();
    ASSERT_EQ(::chmod(QFile::encodeName(registry).constData(), 0444), 0);
    const struct {
        const char* action;
        bool launch;
        std::function<void()> run;
    } cases[] = {
        {"Enter on a line", true,
         [&] {
             w.prgList->setListIndex(2);
             w.prgList->eventGuard([&] { w.prgList_KeyPress(13); });
         }},
        {"Save settings and run this program", true,
         [&] {
             w.prgList->setListIndex(1);
             w.settings->chkOSType[2]->click();
             w.cmdOptionSet->click();
         }},
        {"a cartridge chosen", false,
         [&] {
             w.settings->cmbResCart->setCurrentIndex(1);
             emit w.settings->cmbResCart->activated(1);
         }},
    };
    for (const auto& c : cases) {
        c.run();
        expectShownAndNothingStarted(c.action, "Permission denied", c.launch);
        EXPECT_EQ(registryFileBytes(), before) << c.action;
    }
    EXPECT_EQ(LaunchTestMachine::entry(jumpman).machineType.toInt(), 2);  // the save itself was stored
}

// A cartridge choice that cannot be saved leaves the box on the cartridge
// the registry holds, so that the next launch, which keeps the registry's
// cartridge while one is chosen, starts the one the box shows.
TEST_F(RegistryFailure, AFailedCartridgeChoiceShowsTheCartridgeTheRegistryHolds) {
    Catalogue().addCartridge("Star", "D:\\Atari\\Carts\\star.rom");
    w.loadTabs();
    const auto choose = [&](int index) {
        w.settings->cmbResCart->setCurrentIndex(index);
        emit w.settings->cmbResCart->activated(index);
    };
    choose(2);
    ASSERT_TRUE(ui.shown.isEmpty());
    ASSERT_EQ(registryText(registryValues().value("fileRomCartridge")), "D:\\Atari\\Carts\\star.rom");

    ASSERT_EQ(::chmod(QFile::encodeName(registry).constData(), 0444), 0);
    for (const int refused : {1, 0}) {
        SCOPED_TRACE(refused);
        choose(refused);
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.shown[0].prompt.contains("cannot be saved in the registry file"));
        ui.shown.clear();
        EXPECT_EQ(w.settings->cmbResCart->listIndex(), 2);
        EXPECT_EQ(w.settings->cmbResCart->text(), "Star");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(registry).constData(), 0644), 0);
    w.prgList->setListIndex(2);
    w.prgList->eventGuard([&] { w.prgList_KeyPress(13); });
    EXPECT_TRUE(interpreterStarted(10000));
    EXPECT_EQ(registryText(registryValues().value("fileRomCartridge")), "D:\\Atari\\Carts\\star.rom");
}

// A full drive: the launch that would start Zaxxon with Archon's settings
// starts nothing, and the registry file keeps Archon's whole.
TEST_F(RegistryFailure, AFullDriveIsNamedAndNothingStarts) {
    const QByteArray before = registryFileBytes();
    // An open connection keeps the catalogue's shared-memory file at its
    // size, so that reading the catalogue writes nothing.
    Catalogue open;
    w.prgList->setListIndex(2);
    {
        FileSizeLimit full(64);
        testing::internal::CaptureStderr();  // the registry writer's own line
        w.prgList->eventGuard([&] { w.prgList_KeyPress(13); });
        testing::internal::GetCapturedStderr();
    }
    expectShownAndNothingStarted("Enter on a full drive", "File too large", true);
    EXPECT_EQ(registryFileBytes(), before);
    EXPECT_EQ(registryValues().value("sysMachineType"), "dword:00000001");
}

}  // namespace
