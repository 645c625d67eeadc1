#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include "common/TempMachine.h"
#include "dialogs/cCommonDialog.h"

namespace {

QFileDialog* shownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

// The real dialog: it starts where the record says and its answer comes back
// as Windows paths.
TEST(CommonDialogsQt, OpenDialogConfirmsARealFile) {
    TempMachine machine;
    const QString host = TempMachine::writeFile(machine.atariFolder() + "/Games/JUMP.ATR", "disk");
    TempMachine::writeFile(machine.atariFolder() + "/Games/notes.txt", "text");

    QString title, directory;
    QStringList filters, listed;
    bool readOnlyBoxShown = false;
    int polls = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QFileDialog* dialog = shownFileDialog();
        // The file model lists the folder in the background; read it once it has.
        auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
        const QModelIndex folder = model ? model->index(machine.atariFolder() + "/Games") : QModelIndex();
        if ((!dialog || (model && model->rowCount(folder) == 0)) && ++polls < 250) return;
        timer.stop();  // answered, or given up rather than hang the test
        if (!dialog) return;
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        readOnlyBoxShown = dialog->findChild<QCheckBox*>() != nullptr;
        for (int row = 0; model && row < model->rowCount(folder); ++row)
            listed << model->index(row, 0, folder).data().toString();
        // selectFile leaves a name box that has the focus alone.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        dialog->selectFile(host);
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    timer.start();

    cCommonDialog common;
    cCommonDialog::OpenFileNameArgs args;
    args.Filter = "Text|*.txt|Disks (*.atr)|*.atr";
    args.FilterIndex = 2;
    args.InitDir = "D:\\atari\\games";
    args.DlgTitle = "Pick a disk";
    const bool confirmed = common.VBGetOpenFileName(args);
    timer.stop();

    ASSERT_TRUE(confirmed) << "no dialog answered";
    EXPECT_EQ(title, "Pick a disk");
    EXPECT_EQ(directory, machine.atariFolder() + "/Games");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[1].startsWith("Disks (*.atr)"));
    EXPECT_TRUE(readOnlyBoxShown);
    EXPECT_EQ(listed, QStringList{"JUMP.ATR"});  // the selected filter applies
    EXPECT_EQ(args.Filename, "D:\\Atari\\Games\\JUMP.ATR");
    EXPECT_EQ(args.FileTitle, "JUMP.ATR");
    EXPECT_EQ(args.FilterIndex, 2);
    EXPECT_EQ(args.Filter, QString("Disks (*.atr)") + QChar(0) + "*.atr");
    EXPECT_EQ(common.APIReturn(), 1);
}
