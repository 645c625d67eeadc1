#include "browser/ProgramListSource.h"
#include "common/TempMachine.h"
#include "platform/RuntimeError.h"
#include "store/Catalogue.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

const QString Path = QStringLiteral("D:\\Atari\\Atari.mdb");

struct ProgramListSourceTest : ::testing::Test {
    TempMachine machine;
    QString file = machine.installCatalogue();
    ProgramListSource source;

    static qint32 add(const QString& name, const QString& category = "Games", const QString& path = Path) {
        Catalogue db(path);
        NewProgram row;
        row.category = category;
        row.name = name;
        row.fileName1 = "D:\\Atari\\Games\\" + name + ".atr";
        return qint32(db.addProgram(row));
    }

    QStringList lines(const QString& filter = QString(), int cap = 32767, const QString& category = "Games") {
        QStringList out;
        const ListLines found = source.lines(Path, category, filter, cap);
        for (int i = 0; i < found.size(); ++i) out << found.text(i);
        return out;
    }
};

TEST_F(ProgramListSourceTest, FiltersByContainmentWithoutRegardToCaseUpToTheCap) {
    for (const char* name : {"Jumpman", "Major JUMP", "100% Ärger", "a_b [1]", "Zoë", "ящик", "Pac*Man?"})
        add(QString::fromUtf8(name));
    add("Jump Demo", "Demos");
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"", {"100% Ärger", "a_b [1]", "Jumpman", "Major JUMP", "Pac*Man?", "Zoë", "ящик"}},
        {"jUmP", {"Jumpman", "Major JUMP"}},
        {"äR", {"100% Ärger"}},
        {"ar", {}},  // an accent is a letter of its own
        {"ЯЩ", {"ящик"}},
        {"%", {"100% Ärger"}},
        {"_", {"a_b [1]"}},
        {"[1]", {"a_b [1]"}},
        {"*", {"Pac*Man?"}},
        {"?", {"Pac*Man?"}},
        {"\b", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(QString::fromUtf8(c.filter)), c.expected) << c.filter;
    EXPECT_EQ(lines("", 2), QStringList({"100% Ärger", "a_b [1]"}));
    EXPECT_EQ(lines("m", 2), QStringList({"Jumpman", "Major JUMP"}));
    EXPECT_EQ(lines("", 32767, "demos"), QStringList({"Jump Demo"}));
}

// The rows are kept between refills, but whatever another connection commits
// shows in the next refill, as does a file put in the catalogue's place.
TEST_F(ProgramListSourceTest, ARefillShowsWhatChangedSince) {
    add("Boulder");
    const qint32 jumpman = add("Jumpman");
    EXPECT_EQ(lines("u"), QStringList({"Boulder", "Jumpman"}));

    add("Quest");
    Catalogue(Path).setCategory(jumpman, "Favourites");
    // Though the list keeps a connection, Atari.mdb alone holds every write.
    const QString copy = machine.atariFolder() + "/Copy.mdb";
    QFile::copy(file, copy);
    {
        Catalogue db("D:\\Atari\\Copy.mdb");
        EXPECT_EQ(db.countCategory("Games"), 2);
        EXPECT_EQ(db.countCategory("Favourites"), 1);
    }
    EXPECT_EQ(lines("u"), QStringList({"Boulder", "Quest"}));
    EXPECT_EQ(lines("", 32767, "Favourites"), QStringList({"Jumpman"}));

    // Another catalogue moved into its place.
    const QString other = machine.atariFolder() + "/Other.mdb";
    QFile::copy(QStringLiteral(ORVALLE_DELIVERED_DB), other);
    QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    add("Zaxxon", "Games", "D:\\Atari\\Other.mdb");
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(lines(), QStringList({"Zaxxon"}));

    // And none at all: the refill fails instead of showing what it kept.
    QFile::remove(file);
    EXPECT_THROW(lines(), RuntimeError);
}

}  // namespace
