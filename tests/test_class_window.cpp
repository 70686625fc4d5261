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

constexpr int Tokyo = 9 * 3600;
const Mode Addition{0, 0};
const Mode HardMultiplication{2, 1};

ClassDrill drillOn(int number, QDate day, double seconds, Mode mode = Addition, bool onPaper = false)
{
    ClassDrill drill;
    drill.pupilNumber = number;
    drill.result.finishedAt = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, Tokyo);
    drill.result.operation = mode.operation;
    drill.result.level = mode.level;
    drill.result.durationMs = qint64(seconds * 1000);
    drill.result.score = 100;
    drill.onPaper = onPaper;
    return drill;
}

// Every cell of the table, a row a line: "3|あおい|2|0:50.0|0:45.0|5.0 びょう はやく".
QStringList tableText(const QTableWidget &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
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
            drillOn(3, QDate(2026, 6, 9), 47.5), drillOn(3, QDate(2026, 6, 10), 49.0),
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
                                          "3|あおい|2|0:49.0|0:47.5|2.5 びょう はやく",
                                          "7|たける|2（プリント 1）|1:03.0|1:01.2（プリント）|—",
                                          "12|さくら|1|0:33.3|0:33.3|—",
                                      }));
    }

    void modeAndWeekChooseTheNumbers_data()
    {
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("weeksOn");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("hard multiplication") << 5 << 0 << "6/8（月） 〜 6/14（日）"
                                             << QStringList{"3|あおい|0|—|—|—", "7|たける|0|—|—|—",
                                                            "12|さくら|1|1:35.0|1:35.0|—"};
        QTest::newRow("the week after") << 0 << 1 << "6/15（月） 〜 6/21（日）"
                                        << QStringList{"3|あおい|1|0:40.0|0:40.0|7.5 びょう はやく",
                                                       "7|たける|0|—|—|—", "12|さくら|0|—|—|—"};
        QTest::newRow("the week before") << 0 << -1 << "6/1（月） 〜 6/7（日）"
                                         << QStringList{"3|あおい|1|0:50.0|0:50.0|—", "7|たける|0|—|—|—",
                                                        "12|さくら|0|—|—|—"};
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
        const QPoint bestHeader(header->sectionViewportPosition(ClassWindow::BestColumn) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestHeader);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, bestHeader);
        QCOMPARE(table()->item(0, ClassWindow::NumberColumn)->text(), QStringLiteral("3"));
        QCOMPARE(table()->item(2, ClassWindow::NumberColumn)->text(), QStringLiteral("12"));
        QVERIFY(!table()->isSortingEnabled());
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
        QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい|2|0:49.0|0:47.5|2.5 びょう はやく"));
        QCOMPARE(tableText(*table())[1], QStringLiteral("5|なな|0|—|—|—"));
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
            QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい|2|0:49.0|0:47.5|2.5 びょう はやく"));
            return;
        }
        QVERIFY2(m_window->message().contains(QStringLiteral("3 にん（あたらしく 1 にん、なまえを かえた 1 にん")),
                 qPrintable(m_window->message()));
        QCOMPARE(tableText(*table())[0], QStringLiteral("3|あおい ゆう|2|0:49.0|0:47.5|2.5 びょう はやく"));
        QCOMPARE(tableText(*table())[1], QStringLiteral("5|なな|0|—|—|—"));
    }

    // Another teacher changes the class while this one is asked: the answer given was for a
    // plan no longer there, so nothing is done and the new plan is asked about.
    void asksAgainWhenTheClassChangedMeanwhile_data()
    {
        QTest::addColumn<int>("secondAnswer");
        QTest::newRow("agreed again") << int(QMessageBox::Yes);
        QTest::newRow("declined then") << int(QMessageBox::No);
    }
    void asksAgainWhenTheClassChangedMeanwhile()
    {
        QFETCH(int, secondAnswer);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        writeFile(path, "出席番号,なまえ\r\n3,あおい ゆう\r\n5,なな\r\n7,たける\r\n");
        QStringList asked;
        QTimer answerer;
        answerer.setInterval(5);
        connect(&answerer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked << box->text();
            if (asked.size() == 1) // meanwhile, the other teacher swaps two numbers
                std::swap(m_data->pupils[0].name, m_data->pupils[1].name);
            box->button(asked.size() == 1 ? QMessageBox::Yes : QMessageBox::StandardButton(secondAnswer))->click();
        });
        answerer.start();
        m_window->importRosterFile(path);
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[0].contains(QStringLiteral("3 ばん あおい → あおい ゆう")), qPrintable(asked[0]));
        QVERIFY2(asked[1].contains(QStringLiteral("かわりました")), qPrintable(asked[1]));
        QVERIFY2(asked[1].contains(QStringLiteral("3 ばん さくら → あおい ゆう")), qPrintable(asked[1]));
        QCOMPARE(m_data->imports, secondAnswer == QMessageBox::Yes ? 1 : 0);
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
        QTest::newRow("the fortnight's sheet") << "4294967295" << int(QMessageBox::Yes) << true
                                               << "シート ばんごう 4294967295";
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
        QCOMPARE(m_data->starts[0].sheet, sheet.isEmpty() ? std::nullopt : std::optional<quint32>(sheet.toUInt()));
        QVERIFY(m_window->message().contains(QStringLiteral("九九 むずかしい")));
        QVERIFY(m_window->message().contains(sheetText));
    }

    // A number beyond the sheets is told, not asked about, and starts nothing.
    void refusesASheetOutOfRange()
    {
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
        m_window->setListening(true);
        const int readsBefore = m_data->reads;
        QTRY_COMPARE_WITH_TIMEOUT(m_data->reads, readsBefore + 1, 30000); // what it may have missed
        m_data->allDrills << drillOn(12, QDate(2026, 6, 13), 30.0);
        for (int i = 0; i < 10; ++i)
            m_window->classChanged();
        QTRY_COMPARE_WITH_TIMEOUT(table()->item(2, ClassWindow::BestColumn)->text(), QStringLiteral("0:30.0"), 30000);
        QTest::qWait(3 * ClassWindow::ChangeGatherMs);
        QCOMPARE(m_data->reads, readsBefore + 2);
    }
    // A read that fails while changes are being told is tried again by itself: the reading
    // connection may have gone while the listener's stays, and then no notice brings it back.
    void aFailedReadIsTriedAgainWhileListening()
    {
        m_window->setFallbackReadInterval(20);
        m_window->setListening(true);
        m_data->unreachable = true;
        m_window->classChanged();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->messageIsProblem(), 30000);
        const int readsWhileAway = m_data->reads;
        QTRY_VERIFY_WITH_TIMEOUT(m_data->reads > readsWhileAway + 1, 30000);
        m_data->unreachable = false;
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageIsProblem(), 30000);
    }

    // The CSV and the reports cover the term of the week shown.
    void exportsTheTerm()
    {
        m_data->allDrills << drillOn(3, QDate(2026, 3, 31), 30.0) << drillOn(3, QDate(2026, 9, 1), 30.0);
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("class.csv"));
        m_window->writeClassCsv(csv);
        QVERIFY2(!m_window->messageIsProblem(), qPrintable(m_window->message()));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1 + 8); // the header, then the term's drills only
        QVERIFY(lines[1].startsWith(QStringLiteral("3,あおい,2026/06/02 10:00:00,")));
        QVERIFY(lines[7].startsWith(QStringLiteral("12,さくら,")));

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

    void reportsAFileThatCannotBeWritten()
    {
        QTemporaryDir folder;
        m_window->writeClassReport(folder.path()); // a folder under the name
        QVERIFY(m_window->messageIsProblem());
        QVERIFY2(m_window->message().contains(QStringLiteral("folder")), qPrintable(m_window->message()));
        m_window->writeClassCsv(folder.path());
        QVERIFY(m_window->messageIsProblem());
    }

    // Reading a class out of reach is told in the message line, never in a box, and the table
    // keeps what it showed; the window reads again by itself and says when the class is back.
    void aClassOutOfReachIsToldInTheMessageLineUntilBack()
    {
        MessageBoxCatcher catcher(MessageBoxCatcher::EveryBox);
        m_window->setFallbackReadInterval(20);
        m_data->unreachable = true;
        QTRY_VERIFY_WITH_TIMEOUT(m_window->messageIsProblem(), 30000);
        QVERIFY2(m_window->message().contains(QStringLiteral("cannot be reached")), qPrintable(m_window->message()));
        const int readsWhileAway = m_data->reads;
        QTRY_VERIFY_WITH_TIMEOUT(m_data->reads > readsWhileAway + 2, 30000); // still trying
        // but less often, since each try may wait for a server that does not answer
        QVERIFY2(m_window->fallbackReadInterval() >= 20 * 8, qPrintable(QString::number(m_window->fallbackReadInterval())));
        QCOMPARE(table()->item(0, ClassWindow::NameColumn)->text(), QStringLiteral("あおい"));
        m_data->unreachable = false;
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->messageIsProblem(), 30000);
        QVERIFY2(m_window->message().contains(QStringLiteral("また つながりました")), qPrintable(m_window->message()));
        QCOMPARE(m_window->fallbackReadInterval(), 20);
        QCOMPARE(catcher.answered(), 0);
    }

    // What the teacher asks for is answered at once, in the error box, and nothing is started.
    void anActionOnAClassOutOfReachIsShownInTheErrorBox()
    {
        m_data->unreachable = true;
        MessageBoxCatcher catcher;
        QuestionAnswerer answerer{QMessageBox::Yes};
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("startForEveryone")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(catcher.seen().shown, 30000);
        QVERIFY2(catcher.seen().text.contains(QStringLiteral("cannot be reached")), qPrintable(catcher.seen().text));
        QCOMPARE(m_data->starts.size(), 0);
    }

    void screenshot()
    {
        const QString path = qEnvironmentVariable("PELMORA_CLASS_WINDOW_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("PELMORA_CLASS_WINDOW_SCREENSHOT names the file for a picture of the window");
        QVERIFY(m_window->grab().save(path));
    }

private:
    QTableWidget *table() const { return m_window->findChild<QTableWidget *>(QStringLiteral("classTable")); }
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    std::unique_ptr<MemoryClassData> m_data;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ClassWindow> m_window;
};

QTEST_MAIN(TestClassWindow)
#include "test_class_window.moc"
