// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_csv.h"

#include "files/output_file.h"
#include "records/csv_export.h"

#include <algorithm>

namespace class_records {

namespace {

QByteArray csvOf(const QList<Pupil> &roster, const QList<ClassDrill> &drills, int &lines)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<ClassDrill> ordered = drills;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ClassDrill &a, const ClassDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });

    // The family's columns, with the 出席番号 before them.
    QString text = records::csvLine(QStringList{QStringLiteral("出席番号")} + records::csvColumns());
    for (const Pupil &pupil : pupils) {
        for (const ClassDrill &drill : ordered) {
            if (drill.pupilNumber != pupil.number)
                continue;
            records::NamedDrill named{pupil.name, {0, drill.result}};
            named.drill.result.paper = named.drill.result.paper || drill.onPaper;
            text += records::csvLine(QStringList{QString::number(pupil.number)} + records::csvFields(named));
            ++lines;
        }
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace

QByteArray classCsvText(const QList<Pupil> &roster, const QList<ClassDrill> &drills)
{
    int lines = 0;
    return csvOf(roster, drills, lines);
}

ClassCsvWritten writeClassCsvFile(const QString &path, const QList<Pupil> &roster, const QList<ClassDrill> &drills)
{
    ClassCsvWritten written;
    const QByteArray text = csvOf(roster, drills, written.drills);
    written.failure = files::writeWholeFile(path, text);
    return written;
}

} // namespace class_records
