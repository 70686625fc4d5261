// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_csv.h"

#include "files/output_file.h"
#include "records/csv_export.h"

#include <algorithm>

namespace class_records {

// Sorts copies of the roster and the drills, then goes through the whole drill list once for each
// child and turns the matching drills into lines. Sorting the drills once for the class is enough:
// the ones picked out for a child keep that order. writeClassCsvFile has the complete bytes built
// in memory before the file writer is called.
QByteArray classCsvText(const QList<Pupil> &roster, const QList<ClassDrill> &drills)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<ClassDrill> ordered = drills;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ClassDrill &a, const ClassDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });

    // These nine columns must stay in step, in number and order, with the nine values written for
    // each drill below.
    QString text = records::csvLine({QStringLiteral("出席番号"), QStringLiteral("なまえ"), QStringLiteral("日時"),
                                     QStringLiteral("計算"), QStringLiteral("レベル"), QStringLiteral("秒"),
                                     QStringLiteral("点数"), paperMark(), QStringLiteral("まちがえた問題")});
    for (const Pupil &pupil : pupils) {
        for (const ClassDrill &drill : ordered) {
            // A child without drills gets no line at all, not an empty one.
            if (drill.pupilNumber != pupil.number)
                continue;
            const records::DrillResult &result = drill.result;
            QStringList facts;
            for (const records::Fact &fact : result.missed)
                facts << records::factText(result.operation, fact);
            // The missed facts are joined into one field, so a line has nine fields however many
            // there are; with none missed the last is empty.
            text += records::csvLine({QString::number(pupil.number), pupil.name, records::csvDateTime(result.finishedAt),
                                      records::operationName(result.operation), records::levelName(result.level),
                                      records::csvSeconds(result.durationMs), QString::number(result.score),
                                      drill.onPaper ? QStringLiteral("○") : QString(), facts.join(QStringLiteral("; "))});
        }
    }
    // toUtf8 writes no byte order mark of its own, so it is put in front as bytes.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

std::optional<QString> writeClassCsvFile(const QString &path, const QList<Pupil> &roster,
                                         const QList<ClassDrill> &drills)
{
    return files::writeWholeFile(path, classCsvText(roster, drills));
}

} // namespace class_records
