#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWheelEvent>

#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "common/WithoutFilePrivileges.h"
#include "maintenance/FolderTree.h"
#include "maintenance/frmUtility.h"
#include "platform/RuntimeError.h"
#include "platform/ui/ProgramStyle.h"
#include "platform/ui/Ui.h"

using AtariModules::FolderTree;
using AtariModules::FolderTreeColumn;
using AtariModules::ListFolderTree;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A column as "index parent name".
QString describe(const FolderTreeColumn& c) {
    return QStringLiteral("%1 %2 %3").arg(c.index).arg(c.parent).arg(c.name);
}

std::vector<std::string> columns() {
    std::vector<std::string> out;
    for (const FolderTreeColumn& c : FolderTree) out.push_back(describe(c).toStdString());
    return out;
}

// A node and its children as "name[key,tag]{child,child}"; the tag is left
// out when the node has none.
QString describe(const QTreeWidgetItem* node) {
    QString text = node->text(0) + QLatin1Char('[') + node->data(0, frmUtility::NodeKeyRole).toString();
    const QVariant tag = node->data(0, frmUtility::NodeTagRole);
    if (tag.isValid()) text += QLatin1Char(',') + tag.toString();
    text += QLatin1Char(']');
    if (node->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i) children.append(describe(node->child(i)));
        text += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return text;
}

std::string describe(const QTreeWidget* tree) {
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) top.append(describe(tree->topLevelItem(i)));
    return top.join(QLatin1Char(' ')).toStdString();
}

struct FolderTreeTest : ::testing::Test {
    TempMachine machine;
    Ui::ScriptedBackend ui;

    FolderTreeTest() { FolderTree.assign(1, {}); }

    QString atari(const QString& relative) const {
        return machine.atariFolder() + QLatin1Char('/') + relative;
    }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(atari(relative))); }
    void file(const QString& relative) const { TempMachine::writeFile(atari(relative), "x"); }
    void link(const QString& target, const QString& relative) const {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(atari(relative)).constData()),
            0);
    }

    // A tree with a file beside every level, a "." folder with something
    // below it, a read-only folder, a link to a folder (back to the start
    // folder) and a link to a file.
    void buildTree() {
        file("x.atr");
        folder("B/D/E");
        file("B/D/y.atr");
        folder("c/F");
        folder(".dot/Inner");
        folder("ReadOnly/Deep");
        link("..", "B/Up");
        link("../x.atr", "c/FileLink");
        QFile::setPermissions(atari("ReadOnly"), QFile::ReadOwner | QFile::ExeOwner);
    }
    ~FolderTreeTest() override {
        QFile::setPermissions(atari("ReadOnly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(FolderTreeTest, ColumnsComeFolderByFolderWithTheirParents) {
    buildTree();
    EXPECT_EQ(ListFolderTree("D:\\atari\\"), "");

    // A folder's subfolders side by side (listing order, case aside), then
    // everything below the first of them, then below the second ... The "."
    // folder and what it holds are left out; the read-only one is entered;
    // the link to a folder is neither shown nor walked.
    EXPECT_THAT(columns(),
                ElementsAre("0 0 ", "1 0 B", "2 0 c", "3 0 ReadOnly", "4 1 D", "5 4 E", "6 2 F", "7 3 Deep"));

    // A second walk appends behind the columns already there; a start folder
    // typed without its final "\" is the same folder.
    ListFolderTree("D:\\Atari\\c");
    EXPECT_EQ(columns().size(), 9u);
    EXPECT_EQ(columns().back(), "8 0 F");
}

TEST_F(FolderTreeTest, AStartFolderThatCannotBeListedRaisesAndNamesIt) {
    const struct {
        const char* folder;
        int number;
    } cases[] = {{"D:\\Atari\\Missing\\", ErrorNumber::PathNotFound},
                 {"D:\\Atari\\x.atr\\", ErrorNumber::PathNotFound},
                 {"Q:\\Atari\\", ErrorNumber::PathNotFound}};
    file("x.atr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        try {
            ListFolderTree(c.folder);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_THAT(e.description().toStdString(), HasSubstr(c.folder));
        }
        EXPECT_EQ(FolderTree.size(), 1u);
    }
}

TEST_F(FolderTreeTest, AnUnreadableSubfolderShowsWithoutChildren) {
    folder("Locked/Inner");
    folder("Open");
    QFile::setPermissions(atari("Locked"), QFile::WriteOwner);
    // Root would read every folder: the walk runs without its privileges.
    ASSERT_TRUE(runWithoutFilePrivileges([] { ListFolderTree("D:\\Atari\\"); }));
    QFile::setPermissions(atari("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_THAT(columns(), ElementsAre("0 0 ", "1 0 Locked", "2 0 Open"));
}

TEST_F(FolderTreeTest, TreeShowsEachFolderBeneathItsOwn) {
    buildTree();
    frmUtility w;
    w.Command2->click();

    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(FolderTree.size(), 8u);
    // The first folder is the root, keyed "A1" with no tag; the other folders
    // directly under the start folder stand beside it.
    EXPECT_EQ(describe(w.aTree), "B[A1]{D[A4,4]{E[A5,5]}} c[A2,2]{F[A6,6]} ReadOnly[A3,3]{Deep[A7,7]}");
}

TEST_F(FolderTreeTest, EachClickStartsAfresh) {
    buildTree();
    frmUtility w;
    w.Command2->click();
    w.Command2->click();
    EXPECT_EQ(FolderTree.size(), 8u);
    EXPECT_EQ(w.aTree->topLevelItemCount(), 3);

    // What changed on disk between the clicks shows; nothing of the first stays.
    QFile::setPermissions(atari("ReadOnly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir(atari("B")).removeRecursively());
    ASSERT_TRUE(QDir(atari("ReadOnly")).removeRecursively());
    folder("A");
    w.Command2->click();
    EXPECT_THAT(columns(), ElementsAre("0 0 ", "1 0 A", "2 0 c", "3 2 F"));
    EXPECT_EQ(describe(w.aTree), "A[A1] c[A2,2]{F[A3,3]}");
}

TEST_F(FolderTreeTest, OneFolderOrNoneBelowTheStartFolder) {
    frmUtility w;
    file("x.atr");
    w.Command2->click();
    EXPECT_THAT(columns(), ElementsAre("0 0 "));
    EXPECT_EQ(w.aTree->topLevelItemCount(), 0);

    folder("Only");
    w.Command2->click();
    EXPECT_THAT(columns(), ElementsAre("0 0 ", "1 0 Only"));
    EXPECT_EQ(describe(w.aTree), "Only[A1]");
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(FolderTreeTest, AMissingStartFolderGivesAMessageAndAnEmptyTree) {
    folder("B");
    frmUtility w;
    w.Command2->click();
    ASSERT_EQ(w.aTree->topLevelItemCount(), 1);

    ASSERT_TRUE(QDir(machine.atariFolder()).removeRecursively());
    w.Command2->click();
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].kind, "msgbox");
    EXPECT_THAT(ui.shown[0].prompt.toStdString(), HasSubstr("Path not found: D:\\Atari\\"));
    EXPECT_EQ(w.aTree->topLevelItemCount(), 0);
    EXPECT_THAT(columns(), ElementsAre("0 0 "));
}

// The program's style for one scope, as the program's start installs it.
struct ProgramStyleInstalled {
    const QString before = QApplication::style()->name();
    ProgramStyleInstalled() { ProgramStyle::install(); }
    ~ProgramStyleInstalled() { QApplication::setStyle(before); }
};

// Where the scroll bar shows its thumb, as drawn: the stretch of its track
// darker than halfway between the track's lightest and darkest pixels, as
// fractions (start, end) of the track's length.
std::pair<double, double> thumbAsDrawn(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect track =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    const QImage image = bar->grab().toImage();
    const int x = track.center().x();
    std::vector<int> lightness;
    for (int y = track.top(); y <= track.bottom(); ++y)
        lightness.push_back(QColor(image.pixel(x, y)).lightness());
    const auto [darkest, lightest] = std::minmax_element(lightness.begin(), lightness.end());
    const int threshold = (*darkest + *lightest) / 2;
    int first = -1, last = -1;
    for (int i = 0; i < int(lightness.size()); ++i) {
        if (lightness[i] >= threshold) continue;
        if (first < 0) first = i;
        last = i;
    }
    return {double(first) / lightness.size(), double(last + 1) / lightness.size()};
}

// The top-level rows of the tree that the view shows in full: first and count.
std::pair<int, int> rowsInView(QTreeWidget* tree) {
    const QRect view = tree->viewport()->rect();
    int first = -1, count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!view.contains(tree->visualItemRect(tree->topLevelItem(i)))) continue;
        if (first < 0) first = i;
        ++count;
    }
    return {first, count};
}

// The scroll bar follows the view: right after the fill (view at the top) and
// after scrolling down, its value, range and page match the rows shown, and
// its thumb is drawn where the view is, as a stretch darker than its track.
TEST_F(FolderTreeTest, TheScrollBarShowsWhereTheViewIs) {
    const ProgramStyleInstalled style;
    for (int i = 0; i < 40; ++i) folder(QStringLiteral("Folder %1/Inner").arg(i, 2, 10, QLatin1Char('0')));
    frmUtility w;
    w.show();
    w.tabUtility->setCurrentWidget(w.aTree->parentWidget());
    w.Command2->click();
    QScrollBar* bar = w.aTree->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));

    const int rows = w.aTree->topLevelItemCount();
    ASSERT_EQ(rows, 40);
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto [first, shown] = rowsInView(w.aTree);
        EXPECT_EQ(bar->value(), first);
        EXPECT_EQ(bar->pageStep(), shown);
        EXPECT_EQ(bar->maximum(), rows - shown);
        const auto [start, end] = thumbAsDrawn(bar);
        const double total = bar->maximum() + bar->pageStep();
        EXPECT_NEAR(start, bar->value() / total, 0.03);
        EXPECT_NEAR(end, (bar->value() + bar->pageStep()) / total, 0.03);
    };
    check("after the fill");
    EXPECT_EQ(bar->value(), 0);

    // The mouse wheel, one notch down and then to the end.
    const auto wheel = [&] {
        const QPoint at = w.aTree->viewport()->rect().center();
        QWheelEvent event(at, w.aTree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.aTree->viewport(), &event);
        QApplication::processEvents();
    };
    wheel();
    ASSERT_GT(bar->value(), 0);
    check("after one notch");
    for (int i = 0; i < 20; ++i) wheel();
    ASSERT_EQ(bar->value(), bar->maximum());
    check("at the end");
}
}  // namespace
