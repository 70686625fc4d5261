// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class's drills as one CSV: the family's columns after the 出席番号, by 出席番号, each child's
// oldest first, the sheet and paper drills marked, and names guarded as the record window's CSV
// guards them.

#include "class_records/class_csv.h"

#include <QBuffer>
#include <QtTest>

using namespace class_records;

namespace {

ClassDrill drillAt(int number, QDateTime at, qint64 ms, bool onPaper = false, QList<records::Fact> missed = {},
                   std::optional<std::uint32_t> sheet = {})
{
    ClassDrill drill;
    drill.pupilNumber = number;
    drill.result.finishedAt = at;
    drill.result.operation = 2;
    drill.result.level = 1;
    drill.result.durationMs = ms;
    drill.result.score = 95;
    drill.result.missed = missed;
    drill.result.seed = sheet;
    drill.onPaper = onPaper;
    return drill;
}

} // namespace

class TestClassCsv : public QObject {
    Q_OBJECT
private slots:
    void listsTheClassByNumber()
    {
        const QDateTime monday(QDate(2026, 6, 8), QTime(9, 5, 7), Qt::OffsetFromUTC, 9 * 3600);
        const QList<Pupil> roster{{10, QStringLiteral("=1+2")}, {2, QStringLiteral("や\"ま, だ")}};
        const QList<ClassDrill> drills{
            drillAt(10, monday.addDays(1), 61'200, true),
            drillAt(2, monday.addDays(2), 45'000, false, {{7, 8, 56}, {6, 9, 54}}),
            drillAt(2, monday, 50'090),
            drillAt(2, monday.addDays(3), 44'000, false, {}, 4294967295u),
            drillAt(4, monday, 10'000), // not on the roster
        };
        const QByteArray bytes = classCsvText(roster, drills);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")),
                 (QStringList{
                     "出席番号,なまえ,日時,計算,レベル,秒,点数,まちがえた問題,シート,紙",
                     "2,\"や\"\"ま, だ\",2026/06/08 09:05:07,九九,むずかしい,50.0,95,,,",
                     "2,\"や\"\"ま, だ\",2026/06/10 09:05:07,九九,むずかしい,45.0,95,7 × 8 = 56; 6 × 9 = 54,,",
                     "2,\"や\"\"ま, だ\",2026/06/11 09:05:07,九九,むずかしい,44.0,95,,4294967295,",
                     "10,'=1+2,2026/06/09 09:05:07,九九,むずかしい,61.2,95,,,紙",
                     "",
                 }));
    }

    // Written to a device as the drills come, by 出席番号 and each child's oldest first, the CSV is
    // the list's, a number not on the roster left out; a device that takes no more (a full disk)
    // is told, and the read stops.
    void writtenAsTheDrillsCome()
    {
        const QDateTime monday(QDate(2026, 6, 8), QTime(9, 5, 7), Qt::OffsetFromUTC, 9 * 3600);
        const QList<Pupil> roster{{10, QStringLiteral("=1+2")}, {2, QStringLiteral("さくら")}};
        const QList<ClassDrill> drills{drillAt(2, monday, 50'090), drillAt(2, monday.addDays(2), 45'000, false, {{7, 8, 56}}),
                                       drillAt(4, monday, 10'000), drillAt(10, monday.addDays(1), 61'200, true)};
        int read = 0;
        const ClassDrillStream stream = [&](const std::function<bool(const ClassDrill &)> &take) {
            for (const ClassDrill &drill : drills)
                if (++read, !take(drill))
                    return;
        };
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const ClassCsvWritten written = writeClassCsv(buffer, roster, stream);
        QCOMPARE(written.failure, std::nullopt);
        QCOMPARE(written.drills, 3);
        QCOMPARE(bytes, classCsvText(roster, drills));

        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        read = 0;
        QVERIFY(writeClassCsv(full, roster, stream).failure);
        QCOMPARE(read, 1);
    }
};

QTEST_GUILESS_MAIN(TestClassCsv)
#include "test_class_csv.moc"
