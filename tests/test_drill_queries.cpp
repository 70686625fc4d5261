// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reading queries both stores share, over a family's file: what they read is one snapshot of
// the drills, even while another program files drills between their statements.

#include "store_sql/drill_queries.h"
#include "family_store/record_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

namespace {

records::DrillResult drillWith(qint64 durationMs, const QList<records::Fact> &missed)
{
    return {QDateTime(QDate(2027, 1, 3), QTime(9, 0), Qt::OffsetFromUTC, 9 * 3600).addMSecs(durationMs),
            2, 0, durationMs, 100 - int(missed.size()), missed, std::nullopt, false};
}

} // namespace

class TestDrillQueries : public QObject {
    Q_OBJECT

private slots:
    // Another window files a drill with its missed facts before every statement but the first:
    // each drill read comes with the facts it was filed with.
    void historyIsOneSnapshot()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("records.sqlite");
        records::RecordStore other(path);
        const qint64 child = other.addChild("はなこ");
        const QList<records::Fact> firstMissed{{7, 8, 56}, {6, 9, 54}};
        other.addDrill(child, drillWith(90'000, firstMissed));
        const QList<records::Fact> laterMissed{{3, 4, 12}};

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        int statements = 0;
        const records::DrillQueries queries(
            [&](const QString &sql, const QVariantList &values) {
                if (statements++ > 0)
                    other.addDrill(child, drillWith(80'000 - statements, laterMissed));
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (!query.prepare(sql))
                    qFatal("%s", qPrintable(query.lastError().text()));
                for (const QVariant &value : values)
                    query.addBindValue(value);
                if (!query.exec())
                    qFatal("%s", qPrintable(query.lastError().text()));
                return query;
            },
            QStringLiteral("rowid"));

        const QList<records::StoredDrill> drills = queries.history(child);
        QVERIFY(!drills.isEmpty());
        for (const records::StoredDrill &drill : drills) // each drill's in cell order
            QCOMPARE(drill.result.missed, drill.result.durationMs == 90'000 ? firstMissed : laterMissed);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestDrillQueries)
#include "test_drill_queries.moc"
