// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window over a class kept in memory: the table in 出席番号 order for the chosen
// mode and week, the roster's import, いっせい スタート and its question, the exports, reading
// again when told of changes, and a class out of reach.

#include "class_window/class_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_class_data.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/question_answerer.h"
#include "tests/support/sheet_pages.h"

#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <ctime>

using namespace class_records;

namespace {

// Seconds east of UTC, 32400, as Qt::OffsetFromUTC takes them. It has to agree with the zone
// initTestCase sets, or drills and clock would sit at other local times than the ones expected
// below.
constexpr int Tokyo = 9 * 3600;
const Mode Addition{0, 0};
// Operation first, then level, the order in which drillOn reads the two fields. The mode box
// reaches this mode at index 5, as the "hard multiplication" row shows.
const Mode HardMultiplication{2, 1};

ClassDrill drillOn(int number, QDate day, double seconds, Mode mode = Addition, bool onPaper = false, int score = 100)
{
    ClassDrill drill;
    drill.pupilNumber = number;
    drill.result.finishedAt = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, Tokyo);
    drill.result.operation = mode.operation;
    drill.result.level = mode.level;
    drill.result.durationMs = qint64(seconds * 1000);
    drill.result.score = score;
    drill.onPaper = onPaper;
    return drill;
}

// Every cell of the table, a row a line: "3|あおい|ドリルちゅう|2|0:50.0|96てん|0:45.0|5.0 びょう はやく".
QStringList tableText(const QTableWidget &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        // item() gives null for a cell that was never set, so the window has to fill each cell,
        // with a dash if there is nothing to tell, for this to read the table.
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.item(r, c)->text();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestClassWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before the first window exists. tzset makes the C library take up the new TZ,
        // so that a conversion to local time gives the 10:00 of drillOn whatever zone the machine
        // is in.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
    }

    void init()
    {
        m_data = std::make_unique<MemoryClassData>();
        // Given out of 出席番号 order, the fastest child last.
        m_data->pupils = {{12, QStringLiteral("さくら")}, {3, QStringLiteral("あおい")}, {7, QStringLiteral("たける")}};
        m_data->allDrills = {
            drillOn(3, QDate(2026, 6, 2), 50.0),                      // the week before
            drillOn(3, QDate(2026, 6, 9), 47.5), drillOn(3, QDate(2026, 6, 10), 49.0, Addition, false, 88),
            drillOn(7, QDate(2026, 6, 8), 61.2, Addition, true),     // on paper
            drillOn(7, QDate(2026, 6, 11), 63.0),
            drillOn(12, QDate(2026, 6, 12), 33.3),
            drillOn(12, QDate(2026, 6, 12), 95.0, HardMultiplication),
            drillOn(3, QDate(2026, 6, 16), 40.0),                     // the week after
        };
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 6, 10), QTime(16, 0), Qt::OffsetFromUTC, Tokyo));
        m_window = std::make_unique<ClassWindow>(*m_data, *m_clock);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void showsTheWeekOfTheClockByNumber()
    {
        QCOMPARE(m_window->weekStart(), QDate(2026, 6, 8));
        QCOMPARE(label("week")->text(), QStringLiteral("6/8（月） 〜 6/14（日）"));
        QCOMPARE(tableText(*table()), (QStringList{
                                          "3|あおい||2|0:49.0|88てん|0:47.5|2.5 びょう はやく",
                                          "7|たける||2（プリント 1）|1:03.0|100てん|1:01.2（プリント）|—",
                                          "12|さくら||1|0:33.3|100てん|0:33.3|—",
                                      }));
    }

    void modeAndWeekChooseTheNumbers_data()
    {
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("weeksOn");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("hard multiplication") << 5 << 0 << "6/8（月） 〜 6/14（日）"
                                             << QStringList{"3|あおい||0|—|—|—|—", "7|たける||0|—|—|—|—",
                                                            "12|さくら||1|1:35.0|100てん|1:35.0|—"};
        QTest::newRow("the week after") << 0 << 1 << "6/15（月） 〜 6/21（日）"
                                        << QStringList{"3|あおい||1|0:40.0|100てん|0:40.0|7.5 びょう はやく",
                                                       "7|たける||0|—|—|—|—", "12|さくら||0|—|—|—|—"};
        QTest::newRow("the week before") << 0 << -1 << "6/1（月） 〜 6/7（日）"
                                         << QStringList{"3|あおい||1|0:50.0|100てん|0:50.0|—", "7|たける||0|—|—|—|—",
                                                        "12|さくら||0|—|—|—|—"};
    }
    void modeAndWeekChooseTheNumbers()
    {
        QFETCH(int, modeIndex);
        QFETCH(int, weeksOn);
        QFETCH(QString, week);
        QFETCH(QStringList, rows);
        m_window->findChild<QComboBox *>(QStringLiteral("mode"))->setCurrentIndex(modeIndex);
        auto *button = m_window->findChild<QPushButton *>(weeksOn > 0 ? QStringLiteral("nextWeek")
                                                                      : QStringLiteral("previousWeek"));
        for (int i = 0; i < std::abs(weeksOn); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label("week")->text(), week);
        QCOMPARE(tableText(*table()), rows);
    }

    // No ranking: a click on the best time's header leaves the rows in 出席番号 order.
    void headersDoNotSort()
    {
        QHeaderView *header = table()->horizontalHeader();
        // Five pixels inside the section, in the coordinates of the header's viewport, which is
        // the widget that receives the mouse.
        const QPoint bestHeader(header->sectionViewportPosition(ClassWindow::BestColumn) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestHeader);
        // A sortable header turns the order round on a second click. By best time the first row
        // would be 12 (33.3) one way and 7 (61.2) the other, so finding 3 there rules out both.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestHeader);
        QCOMPARE(table()->item(0, ClassWindow::NumberColumn)->text(), QStringLiteral("3"));
        QCOMPARE(table()->item(2, ClassWindow::NumberColumn)->text(), QStringLiteral("12"));
        QVERIFY(!table()->isSortingEnabled());
    }

    // Who is playing now is marked beside the name, in the rows' own order, and goes when the
    // class is read again without it.
    void marksWhoIsPlayingNow()
    {
        m_data->playing = {12, 7, 99}; // 99 is on no roster
        m_window->classChanged();
        QTRY_COMPARE(table()->item(1, ClassWindow::PlayingColumn)->text(), QStringLiteral("ドリルちゅう"));
        QCOMPARE(table()->item(0, ClassWindow::PlayingColumn)->text(), QString());
        QCOMPARE(table()->item(2, ClassWindow::PlayingColumn)->text(), QStringLiteral("ドリルちゅう"));
        QCOMPARE(table()->rowCount(), 3);
        m_data->playing = {7};
        m_window->classChanged();
        QTRY_COMPARE(table()->item(2, ClassWindow::PlayingColumn)->text(), QString());
        QCOMPARE(table()->item(1, ClassWindow::PlayingColumn)->text(), QStringLiteral("ドリルちゅう"));
    }

    // A roster that renames nobody is taken without a question.
    void importsAGoodRosterWhole()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        writeFile(path, "出席番号,なまえ\r\n3,あおい\r\n5,なな\r\n");
        QuestionAnswerer answerer{QMessageBox::Yes};
        m_window->importRosterFile(path);
        QVERIFY(!answerer.asked);
        QCOMPARE(m_data->imports, 1);
        QVERIFY(!m_window->messageIsProblem());
        QVERIFY2(m_window->message().contains(QStringLiteral("2 にん（あたらしく 1 にん、なまえを かえた 0 にん")),
                 qPrintable(m_window->message()));
        QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい||2|0:49.0|88てん|0:47.5|2.5 びょう はやく"));
        QCOMPARE(tableText(*table())[1], QStringLiteral("5|なな||0|—|—|—|—"));
    }

    // A new name on a number there hands that child's drills over: asked first, listing each
    // rename with its drills, やめる the default; declined, nothing at all is imported.
    void asksBeforeRenaming_data()
    {
        QTest::addColumn<int>("answer"); // QMessageBox::NoButton: Enter
        QTest::addColumn<bool>("imported");
        QTest::newRow("renamed") << int(QMessageBox::Yes) << true;
        QTest::newRow("declined") << int(QMessageBox::No) << false;
        QTest::newRow("a stray Enter") << int(QMessageBox::NoButton) << false;
    }
    void asksBeforeRenaming()
    {
        QFETCH(int, answer);
        QFETCH(bool, imported);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        writeFile(path, "出席番号,なまえ\r\n3,あおい ゆう\r\n5,なな\r\n7,たける\r\n");
        const QList<Pupil> before = m_data->pupils;
        QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
        m_window->importRosterFile(path);
        QVERIFY(answerer.asked);
        QCOMPARE(answerer.defaultButton, QMessageBox::No);
        QVERIFY2(answerer.text.contains(QStringLiteral(
                     "3 ばん あおい → あおい ゆう（ドリル 4 かい は あおい ゆう さんの きろくに なります）")),
                 qPrintable(answerer.text));
        QVERIFY2(!answerer.text.contains(QStringLiteral("たける →")), qPrintable(answerer.text));
        QCOMPARE(m_data->imports, imported ? 1 : 0);
        QVERIFY(!m_window->messageIsProblem());
        if (!imported) {
            QCOMPARE(m_data->pupils, before);
            QVERIFY2(m_window->message().contains(QStringLiteral("よみこみませんでした")), qPrintable(m_window->message()));
            QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい||2|0:49.0|88てん|0:47.5|2.5 びょう はやく"));
            return;
        }
        QVERIFY2(m_window->message().contains(QStringLiteral("3 にん（あたらしく 1 にん、なまえを かえた 1 にん")),
                 qPrintable(m_window->message()));
        QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい ゆう||2|0:49.0|88てん|0:47.5|2.5 びょう はやく"));
        QCOMPARE(tableText(*table())[1], QStringLiteral("5|なな||0|—|—|—|—"));
    }

    // Refused in the message line, not the error box, and before any question.
    void refusesABadRosterNamingTheLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::newRow("a number twice") << QByteArray("出席番号,なまえ\r\n3,あおい ゆう\r\n3,なな\r\n")
                                        << "3 行め: 出席番号 3 は 2 行めにも";
        QTest::newRow("a name twice") << QByteArray("出席番号,なまえ\r\n3,あおい ゆう\r\n4,あおい ゆう\r\n")
                                      << "3 行め: なまえ「あおい ゆう」は 2 行めにも";
    }
    void refusesABadRosterNamingTheLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        writeFile(path, bytes);
        MessageBoxCatcher catcher;
        QuestionAnswerer answerer{QMessageBox::Yes};
        m_window->importRosterFile(path);
        QVERIFY(!answerer.asked);
        QCOMPARE(catcher.answered(), 0);
        QCOMPARE(m_data->imports, 0);
        QVERIFY(m_window->messageIsProblem());
        QVERIFY2(m_window->message().contains(said), qPrintable(m_window->message()));
        QCOMPARE(table()->item(0, ClassWindow::NameColumn)->text(), QStringLiteral("あおい"));
    }

    // Asked first, naming the mode and the sheet, with "no" the default: only "はじめる" starts.
    void startForEveryoneAsksFirst_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("answer"); // QMessageBox::NoButton: Enter
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("sheetText");
        QTest::newRow("each child's own sheet") << "" << int(QMessageBox::Yes) << true << "シートは ひとりひとりの もの";
        // 4294967295 is the largest value a quint32 holds; the next number up is refused in
        // refusesASheetOutOfRange.
        QTest::newRow("the fortnight's sheet") << "4294967295" << int(QMessageBox::Yes) << true
                                               << "シート ばんごう 4294967295";
        // 0 is a sheet like the others and must not be taken for an empty field, which means no
        // common sheet.
        QTest::newRow("sheet 0") << "0" << int(QMessageBox::Yes) << true << "シート ばんごう 0";
        QTest::newRow("declined") << "12" << int(QMessageBox::No) << false << "シート ばんごう 12";
        QTest::newRow("a stray Enter") << "" << int(QMessageBox::NoButton) << false << "シートは ひとりひとりの もの";
    }
    void startForEveryoneAsksFirst()
    {
        QFETCH(QString, sheet);
        QFETCH(int, answer);
        QFETCH(bool, started);
        QFETCH(QString, sheetText);
        m_window->setMode(HardMultiplication);
        // For an empty sheet this types nothing and the field stays as the window made it.
        QTest::keyClicks(m_window->findChild<QLineEdit *>(QStringLiteral("sheet")), sheet);
        QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("startForEveryone")), Qt::LeftButton);
        QVERIFY(answerer.asked);
        QCOMPARE(answerer.defaultButton, QMessageBox::No);
        QVERIFY2(answerer.text.contains(QStringLiteral("九九 むずかしい")), qPrintable(answerer.text));
        QVERIFY2(answerer.text.contains(sheetText), qPrintable(answerer.text));
        QCOMPARE(m_data->starts.size(), started ? 1 : 0);
        if (!started)
            return;
        QCOMPARE(m_data->starts[0].mode, HardMultiplication);
        // An empty field must arrive as no value at all, while "0" must arrive as a value of 0.
        QCOMPARE(m_data->starts[0].sheet, sheet.isEmpty() ? std::nullopt : std::optional<quint32>(sheet.toUInt()));
        QVERIFY(m_window->message().contains(QStringLiteral("九九 むずかしい")));
        QVERIFY(m_window->message().contains(sheetText));
    }

    // A number beyond the sheets is told, not asked about, and starts nothing.
    void refusesASheetOutOfRange()
    {
        // One more than the largest quint32, so a conversion that wrapped round would turn it into
        // sheet 0 and start a drill.
        QTest::keyClicks(m_window->findChild<QLineEdit *>(QStringLiteral("sheet")), QStringLiteral("4294967296"));
        QuestionAnswerer answerer{QMessageBox::Yes};
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("startForEveryone")), Qt::LeftButton);
        QVERIFY(!answerer.asked);
        QCOMPARE(m_data->starts.size(), 0);
        QVERIFY(m_window->messageIsProblem());
        QVERIFY2(m_window->message().contains(QStringLiteral("4294967295")), qPrintable(m_window->message()));
    }

    // Many changes told at once are read once; the new drill is in the table.
    void readsAgainOnceWhenToldOfChanges()
    {
        // Turning listening on causes a read of its own, which comes later and not within this
        // call; that is why readsBefore can be taken on the next line.
        m_window->setListening(true);
        const int readsBefore = m_data->reads;
        QTRY_COMPARE_WITH_TIMEOUT(m_data->reads, readsBefore + 1, 30000); // what it may have missed
        m_data->allDrills << drillOn(12, QDate(2026, 6, 13), 30.0);
        for (int i = 0; i < 10; ++i)
            m_window->classChanged();
        QTRY_COMPARE_WITH_TIMEOUT(table()->item(2, ClassWindow::BestColumn)->text(), QStringLiteral("0:30.0"), 30000);
        // Three gathering times leave room for a second read, if the ten notices had caused one,
        // to be counted before the check.
        QTest::qWait(3 * ClassWindow::ChangeGatherMs);
        // One read for starting to listen and one for the ten notices together.
        QCOMPARE(m_data->reads, readsBefore + 2);
    }
    // A read that fails while changes are being told is tried again by itself: the reading
    // connection may have gone while the listener's stays, and then no notice brings it back.
    void aFailedReadIsTriedAgainWhileListening()
    {
        // A short interval in milliseconds, so that the repeated tries come quickly enough for a
        // test.
        m_window->setFallbackReadInterval(20);
        m_window->setListening(true);
        m_data->unreachable = true;
        m_window->classChanged();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->messageIsProblem(), 30000);
        const int readsWhileAway = m_data->reads;
        // At least two reads more, with no further call to classChanged, so they can only come
        // from the window's own retrying.
        QTRY_VERIFY_WITH_TIMEOUT(m_data->reads > readsWhileAway + 1, 30000);
        m_data->unreachable = false;
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageIsProblem(), 30000);
    }

    // The reports cover the term of the week shown.
    void reportsCoverTheTerm()
    {
        m_data->allDrills << drillOn(3, QDate(2026, 3, 31), 30.0) << drillOn(3, QDate(2026, 9, 1), 30.0);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("おたより.pdf"));
        m_window->writeClassReport(pdf);
        QVERIFY2(!m_window->messageIsProblem(), qPrintable(m_window->message()));
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(pdf);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].text.contains(QStringLiteral("出席番号 3")));
        QVERIFY(pages[0].text.contains(QStringLiteral("1学期")));

        m_window->writeChildReports(folder.path());
        QVERIFY2(!m_window->messageIsProblem(), qPrintable(m_window->message()));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("おたより-12.pdf"))).isFile());
    }

    // The CSV offers the week shown and its term, both terms for a week across a term's start,
    // and holds exactly the days it was asked for; the message says how many drills, and a file
    // of none is told as such, not as a success.
    void csvHoldsTheDaysItNames_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QList<int>>("drills");
        QTest::newRow("the new year's week") << QDate(2027, 1, 3)
                                             << QStringList{"12/28〜1/3", "2学期", "3学期"} << QList<int>{3, 2, 3};
        QTest::newRow("the first whole week of 3学期")
            << QDate(2027, 1, 6) << QStringList{"1/4〜1/10", "3学期"} << QList<int>{0, 3};
        QTest::newRow("the year's end and 1学期")
            << QDate(2027, 4, 1) << QStringList{"3/29〜4/4", "3学期", "1学期"} << QList<int>{2, 3, 1};
        QTest::newRow("the summer's end")
            << QDate(2026, 9, 1) << QStringList{"8/31〜9/6", "1学期", "2学期"} << QList<int>{2, 1, 2};
    }
    void csvHoldsTheDaysItNames()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, choices);
        QFETCH(QList<int>, drills);
        m_data->allDrills = {drillOn(3, QDate(2026, 8, 31), 40.0), drillOn(7, QDate(2026, 9, 1), 41.0),
                             drillOn(3, QDate(2026, 12, 30), 42.0), drillOn(12, QDate(2027, 1, 3), 43.0),
                             drillOn(3, QDate(2027, 1, 3), 44.0),   drillOn(3, QDate(2027, 3, 31), 45.0),
                             drillOn(7, QDate(2027, 4, 1), 46.0)};
        m_window->showWeekOf(today);
        const QList<Term> offered = m_window->csvChoices();
        QStringList names;
        for (const Term &days : offered)
            names << days.name;
        QCOMPARE(names, choices);
        QTemporaryDir folder;
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const QString csv = folder.filePath(QStringLiteral("class-%1.csv").arg(i));
            m_window->writeClassCsv(csv, offered[i]);
            QFile file(csv);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QCOMPARE(lines.size() - 1, drills[i]);
            for (const QString &line : lines.mid(1)) {
                const QDate day = QDate::fromString(line.section(u',', 2, 2).left(10), QStringLiteral("yyyy/MM/dd"));
                QVERIFY2(day >= offered[i].first && day <= offered[i].last, qPrintable(line));
            }
            QVERIFY2(m_window->message().contains(QStringLiteral("%1 けん").arg(drills[i])), qPrintable(m_window->message()));
            QCOMPARE(m_window->messageIsProblem(), drills[i] == 0);
        }
    }

    void reportsAFileThatCannotBeWritten()
    {
        QTemporaryDir folder;
        m_window->writeClassReport(folder.path()); // a folder under the name
        QVERIFY(m_window->messageIsProblem());
        QVERIFY2(m_window->message().contains(QStringLiteral("folder")), qPrintable(m_window->message()));
        m_window->writeClassCsv(folder.path(), m_window->csvChoices().front());
        QVERIFY(m_window->messageIsProblem());
    }

    // Reading a class out of reach is told in one short line of the message line, never in a box,
    // the server's words on standard error only, and the table keeps what it showed and its room;
    // the window reads again by itself and says when the class is back.
    void aClassOutOfReachIsToldInTheMessageLineUntilBack()
    {
        MessageBoxCatcher catcher(MessageBoxCatcher::EveryBox);
        QTRY_VERIFY(table()->height() > 0);
        const int tableHeight = table()->height();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^pelmora: .*cannot be reached")));
        m_window->setFallbackReadInterval(20);
        m_data->unreachable = true;
        QTRY_VERIFY_WITH_TIMEOUT(m_window->messageIsProblem(), 30000);
        const QString message = m_window->message();
        QVERIFY2(message.contains(QStringLiteral("ためしつづけます")), qPrintable(message));
        for (const char *detail : {"server.school", "cannot be reached", "\n"})
            QVERIFY2(!message.contains(QLatin1String(detail)), qPrintable(message));
        const int readsWhileAway = m_data->reads;
        QTRY_VERIFY_WITH_TIMEOUT(m_data->reads > readsWhileAway + 2, 30000); // still trying, told once
        // but less often, since each try may wait for a server that does not answer
        QVERIFY2(m_window->fallbackReadInterval() >= 20 * 8, qPrintable(QString::number(m_window->fallbackReadInterval())));
        QCOMPARE(table()->item(0, ClassWindow::NameColumn)->text(), QStringLiteral("あおい"));
        QCOMPARE(table()->height(), tableHeight);
        m_data->unreachable = false;
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageIsProblem(), 30000);
        QVERIFY2(m_window->message().contains(QStringLiteral("また つながりました")), qPrintable(m_window->message()));
        QCOMPARE(m_window->fallbackReadInterval(), 20);
        QCOMPARE(table()->height(), tableHeight);
        QCOMPARE(catcher.answered(), 0);
    }

    // What the teacher asks for is answered at once, in the error box with the short line, and
    // nothing is started.
    void anActionOnAClassOutOfReachIsShownInTheErrorBox()
    {
        m_data->unreachable = true;
        MessageBoxCatcher catcher;
        QuestionAnswerer answerer{QMessageBox::Yes};
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("startForEveryone")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(catcher.seen().shown, 30000);
        QVERIFY2(catcher.seen().text.contains(QStringLiteral("つながりません")), qPrintable(catcher.seen().text));
        QVERIFY2(!catcher.seen().text.contains(QStringLiteral("server.school")), qPrintable(catcher.seen().text));
        QCOMPARE(m_data->starts.size(), 0);
    }

    void screenshot()
    {
        // Makes a picture only when the variable names a file, and is otherwise reported as
        // skipped. Qt picks the image format from the file's suffix.
        const QString path = qEnvironmentVariable("PELMORA_CLASS_WINDOW_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("PELMORA_CLASS_WINDOW_SCREENSHOT names the file for a picture of the window");
        QVERIFY(m_window->grab().save(path));
    }

private:
    // Finds the widget by its object name and gives null if there is none. The names used in this
    // class are therefore a contract with the window: one renamed there has to be renamed here.
    QTableWidget *table() const { return m_window->findChild<QTableWidget *>(QStringLiteral("classTable")); }
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    // Writes the bytes as they are, without text mode, so the \r\n of a roster stays the same on
    // each platform. The file is closed on return, before the window opens it. A failed check
    // marks the test as failed but returns only from this helper, not from the test that called
    // it.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Members are destroyed in reverse order, so with the window declared last it also goes before
    // the clock and data it was given.
    std::unique_ptr<MemoryClassData> m_data;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ClassWindow> m_window;
};

// The window needs a QApplication, which QTEST_MAIN sets up in a build with Qt Widgets; a guiless
// main would not do here.
QTEST_MAIN(TestClassWindow)
#include "test_class_window.moc"
