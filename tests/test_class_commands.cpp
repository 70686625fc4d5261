// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's windowless commands over a class kept in memory: the roster's import, taken whole
// or refused naming the line, with what was added and renamed, and renames only when told; the
// term's report, its chart in the mode the class played most; and their exit statuses.

#include "class_window/class_commands.h"
#include "tests/support/memory_class_data.h"
#include "tests/support/sheet_pages.h"

#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace class_records;

namespace {

constexpr int Tokyo = 9 * 3600;
const QDate Today(2026, 6, 10); // the first term: 4/1 to 8/31

// The time carries a fixed offset of nine hours from UTC, so the drill falls on the given day
// whatever the machine's zone. Duration and score are the same for every drill, leaving pupil, day
// and mode as the only differences.
ClassDrill drillOn(int number, QDate day, Mode mode)
{
    ClassDrill drill;
    drill.pupilNumber = number;
    drill.result.finishedAt = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, Tokyo);
    drill.result.operation = mode.operation;
    drill.result.level = mode.level;
    drill.result.durationMs = 60000;
    drill.result.score = 100;
    return drill;
}

struct Run {
    int status = 0;
    QString out, err;
};

} // namespace

// Lets QList<ClassDrill> serve as a column of test data. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(class_records::ClassDrill)

class TestClassCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;
    // Replaced before every test function and every data row, so an import in one row is not seen
    // by the next.
    std::unique_ptr<MemoryClassData> m_holder;

    // A failed or short write aborts the run, since a damaged file would otherwise look like a
    // result of the command under test.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    template <typename Command>
    Run run(Command &&command)
    {
        // The command gets two streams that write into the result, so standard and error output
        // can be checked apart.
        Run result;
        QTextStream out(&result.out), err(&result.err);
        result.status = command(out, err);
        return result;
    }
    Run import(const QString &path, bool renames = false)
    {
        return run([&](QTextStream &out, QTextStream &err) {
            return class_window::importRosterCommand(*m_holder, path, renames, out, err);
        });
    }
    // The day is passed in instead of read from the clock, so the report's term stays the same
    // whenever the test runs.
    Run report(const QString &path)
    {
        return run([&](QTextStream &out, QTextStream &err) {
            return class_window::classReportCommand(*m_holder, path, Today, out, err);
        });
    }

private slots:
    void initTestCase()
    {
        // Set before the first test; tzset then makes the C library read the zone again, so local
        // times do not depend on the machine's own setting.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
    }
    void init()
    {
        m_holder = std::make_unique<MemoryClassData>();
        m_holder->pupils = {{3, QStringLiteral("あおい")}, {7, QStringLiteral("たける")}};
    }

    // A new name on a number already there hands that child's drills over: only with --rename.
    void importTellsThePlanAndRenamesOnlyWhenTold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("renames"); // --rename
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("err");
        QTest::addColumn<QString>("nameOf7"); // after
        // Against the starting roster of 3 and 7, this file adds number 9: three pupils, one of
        // them new. The next one gives 7 a new name and adds 9 and 12: four pupils, two new, one
        // renamed.
        const QByteArray noRename("出席番号,なまえ\n3,あおい\n7,たける\n9,なな\n");
        const QByteArray rename("出席番号,なまえ\n3,あおい\n7,たける けん\n9,なな\n12,さくら\n");
        const QString renameLine = QStringLiteral("7 ばん たける → たける けん（ドリル 2 かい は たける けん さんの きろくに なります）");
        QTest::newRow("added only") << noRename << false << 0
                                    << "3 にん（あたらしく 1 にん、なまえを かえた 0 にん、ばんごうが かわった 0 にん）"
                                    << QStringList() << "たける";
        QTest::newRow("--rename with nothing to rename") << noRename << true << 0 << "あたらしく 1 にん" << QStringList()
                                                        << "たける";
        // Without the option the whole file is refused with status 2, the new pupils included, and
        // the error output tells which rename was held back and how to allow it.
        QTest::newRow("a rename refused") << rename << false << 2 << ""
                                          << QStringList{"pelmora: " + renameLine, "--rename を つけて"} << "たける";
        QTest::newRow("a rename told") << rename << true << 0
                                       << renameLine + "\nめいぼを よみこみました: 4 にん（あたらしく 2 にん、なまえを かえた 1 にん、"
                                                       "ばんごうが かわった 0 にん）"
                                       << QStringList() << "たける けん";
    }
    void importTellsThePlanAndRenamesOnlyWhenTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, renames);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QStringList, err);
        QFETCH(QString, nameOf7);
        // The two drills of number 7, in different modes, give the count in the rename line; the
        // one of number 3 must not enter it.
        m_holder->allDrills = {drillOn(7, Today, {0, 0}), drillOn(7, Today, {2, 1}), drillOn(3, Today, {0, 0})};
        const QList<Pupil> before = m_holder->pupils;
        const Run result = import(writeFile(QStringLiteral("roster.csv"), bytes), renames);
        QCOMPARE(result.status, status);
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
        for (const QString &said : err)
            QVERIFY2(result.err.contains(said), qPrintable(result.err));
        if (err.isEmpty())
            QCOMPARE(result.err, QString());
        QCOMPARE(m_holder->imports, status == 0 ? 1 : 0);
        if (status != 0)
            QCOMPARE(m_holder->pupils, before);
        // Number 7 is in the starting roster and in both files, so the search finds it and the
        // result is used without a check against the end.
        const auto seven = std::find_if(m_holder->pupils.cbegin(), m_holder->pupils.cend(),
                                        [](const Pupil &pupil) { return pupil.number == 7; });
        QCOMPARE(seven->name, nameOf7);
    }

    void importRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("a number twice") << QByteArray("出席番号,なまえ\n3,あおい\n4,なな\n3,そら\n") << false << 2
                                        << "4 行め: 出席番号 3 は 2 行めにも";
        QTest::newRow("no name") << QByteArray("5,\n") << false << 2 << "1 行め:";
        QTest::newRow("a name twice") << QByteArray("1,そら\n2,なな\n3,そら\n") << false << 2
                                      << "3 行め: なまえ「そら」は 1 行めにも あります";
        // The file is read before the class: a bad one is told even with the server away.
        QTest::newRow("bad file, server away") << QByteArray("x,あおい\n") << true << 2 << "1 行め:";
        // The status tells the causes apart: 2 for a file that is wrong, 1 for a class that cannot
        // be reached.
        QTest::newRow("server away") << QByteArray("5,なな\n") << true << 1 << "cannot be reached";
    }
    void importRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unreachable);
        QFETCH(int, status);
        QFETCH(QString, err);
        m_holder->unreachable = unreachable;
        const Run result = import(writeFile(QStringLiteral("bad.csv"), bytes));
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(m_holder->imports, 0);
        QCOMPARE(m_holder->pupils.size(), 2);
    }

    // The chart shows the mode the class played most this term; of equal counts the first in the
    // drill window's order; addition when nobody played. Drills of other terms and of numbers off
    // the roster do not count.
    void reportChartsTheModePlayedMost_data()
    {
        QTest::addColumn<QList<ClassDrill>>("drills");
        QTest::addColumn<QString>("chartMode");
        QTest::newRow("no drills") << QList<ClassDrill>{} << "たし算 やさしい";
        // Drills are counted over the class, not by pupil: 3 and 7 played {2, 1} once each, which
        // beats the single {0, 1}.
        QTest::newRow("most played") << QList<ClassDrill>{drillOn(3, Today, {0, 1}), drillOn(3, Today, {2, 1}),
                                                          drillOn(7, Today, {2, 1})}
                                     << "九九 むずかしい";
        // With one drill each, {1, 1} wins because operation 1 comes before 2, although the drill
        // of {2, 0} is first in the list.
        QTest::newRow("a tie: the first") << QList<ClassDrill>{drillOn(7, Today, {2, 0}), drillOn(3, Today, {1, 1})}
                                          << "ひき算 むずかしい";
        // {2, 0} has four drills, but two fall just outside the term, on the day after it ends and
        // the day before it begins, and two belong to number 40. That leaves the one drill of {1,
        // 0}.
        QTest::newRow("other terms and numbers do not count")
            << QList<ClassDrill>{drillOn(3, Today, {1, 0}), drillOn(3, QDate(2026, 9, 1), {2, 0}),
                                 drillOn(3, QDate(2026, 3, 31), {2, 0}), drillOn(40, Today, {2, 0}),
                                 drillOn(40, Today, {2, 0})}
            << "ひき算 やさしい";
    }
    void reportChartsTheModePlayedMost()
    {
        QFETCH(QList<ClassDrill>, drills);
        QFETCH(QString, chartMode);
        m_holder->allDrills = drills;
        const QString path = m_folder.filePath(QStringLiteral("おたより.pdf"));
        const Run result = report(path);
        QCOMPARE(result.status, 0);
        QVERIFY2(result.out.contains(QStringLiteral("1学期")), qPrintable(result.out));
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(path);
        QCOMPARE(pages.size(), 2);
        // The pages follow the roster, one to a pupil, and carry the same mode even for a pupil
        // without drills, such as number 7 in the last data row.
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(pages[i].text.contains(QStringLiteral("出席番号 %1").arg(m_holder->pupils[i].number)), qPrintable(pages[i].text));
            QVERIFY2(pages[i].text.contains(QStringLiteral("タイムの うつりかわり（%1）").arg(chartMode)),
                     qPrintable(pages[i].text));
        }
    }

    void reportFails_data()
    {
        QTest::addColumn<bool>("emptyRoster");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("toAFolder");
        QTest::addColumn<QString>("err");
        QTest::newRow("no roster") << true << false << false << "めいぼが ありません";
        QTest::newRow("server away") << false << true << false << "cannot be reached";
        QTest::newRow("a folder under the name") << false << false << true << "folder";
    }
    void reportFails()
    {
        QFETCH(bool, emptyRoster);
        QFETCH(bool, unreachable);
        QFETCH(bool, toAFolder);
        QFETCH(QString, err);
        if (emptyRoster)
            m_holder->pupils.clear();
        m_holder->unreachable = unreachable;
        const QString path = toAFolder ? m_folder.path() : m_folder.filePath(QStringLiteral("unwritten.pdf"));
        const Run result = report(path);
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
        // A failed report must leave nothing at that name, not even an empty or half-written file.
        QVERIFY(!QFileInfo::exists(m_folder.filePath(QStringLiteral("unwritten.pdf"))));
    }
};

// Drawing text into a PDF needs a GUI application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TestClassCommands)
#include "test_class_commands.moc"
