// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_csv.h"

#include "files/output_file.h"
#include "records/csv_export.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>

namespace class_records {

// Turns a class's drills into CSV lines, each passing through ClassCsvWriter, which puts out the
// byte order mark and header when constructed and remembers the first write that fails.
// classCsvText sorts copies of its lists and builds the text in memory, while writeClassCsv keeps
// the order of the stream and looks each pupil up by number. writeClassCsvFile wraps the latter in
// an output file that is committed only if no line failed.
ClassCsvWriter::ClassCsvWriter(QIODevice &device) : m_device(device)
{
    // The family's columns, with the 出席番号 before them.
    write(QByteArrayLiteral("\xEF\xBB\xBF")
          + records::csvLine(QStringList{QStringLiteral("出席番号")} + records::csvColumns()).toUtf8());
}

void ClassCsvWriter::add(const Pupil &pupil, const ClassDrill &drill)
{
    records::NamedDrill named{pupil.name, {0, drill.result}};
    // Paper if either the result itself or the class's record of the drill says so.
    named.drill.result.paper = named.drill.result.paper || drill.onPaper;
    write(records::csvLine(QStringList{QString::number(pupil.number)} + records::csvFields(named)).toUtf8());
    ++m_drills;
}

void ClassCsvWriter::write(const QByteArray &bytes)
{
    // After one failure nothing more is written, so the first reason is kept; a short write counts
    // as a failure too.
    if (!m_failure && m_device.write(bytes) != bytes.size())
        m_failure = m_device.errorString();
}

QByteArray classCsvText(const QList<Pupil> &roster, const QList<ClassDrill> &drills)
{
    QList<Pupil> pupils = roster;
    // With the drills sorted by time below, drills of numbers 3, 1, 3 come out as 1, 3, 3, the
    // older of the two 3s first.
    std::stable_sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<ClassDrill> ordered = drills;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ClassDrill &a, const ClassDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    ClassCsvWriter csv(buffer);
    for (const Pupil &pupil : pupils)
        for (const ClassDrill &drill : ordered)
            if (drill.pupilNumber == pupil.number)
                csv.add(pupil, drill);
    return text;
}

ClassCsvWritten writeClassCsv(QIODevice &device, const QList<Pupil> &roster, const ClassDrillStream &drills)
{
    QHash<int, Pupil> byNumber;
    // A number found twice on the roster keeps the later pupil.
    for (const Pupil &pupil : roster)
        byNumber.insert(pupil.number, pupil);
    ClassCsvWriter csv(device);
    drills([&](const ClassDrill &drill) {
        if (const auto pupil = byNumber.constFind(drill.pupilNumber); pupil != byNumber.cend())
            csv.add(*pupil, drill);
        // False ends the read at the first failed line; if the header failed, the first drill
        // handed over ends it.
        return !csv.failure();
    });
    return {csv.failure(), csv.drills()};
}

ClassCsvWritten writeClassCsvFile(const QString &path, const QList<Pupil> &roster, const ClassDrillStream &drills)
{
    files::OutputFile file(path);
    if (const auto failure = file.open())
        return {failure, 0};
    ClassCsvWritten written = writeClassCsv(file.device(), roster, drills);
    if (!written.failure)
        written.failure = file.commit(); // else the unwritten file goes with `file`
    return written;
}

} // namespace class_records
