// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/csv_export.h"

#include "files/output_file.h"

#include <cerrno>

#include <unistd.h>

namespace records {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString &text)
{
    // The set holds tab and carriage return besides the four signs. An empty text has no front()
    // to read, so it is tested first.
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && FormulaStarts.contains(text.front());
}

// The guard goes on before the quoting, so that the "'" ends up inside the quotes: "-a,b" becomes
// "'-a,b" and is then wrapped as a quoted field. Quotes within a field are doubled.
QString csvField(QString text)
{
    if (looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// The clock's time where the drill was played (its own UTC offset is kept with it).
QString csvDateTime(const QDateTime &when) { return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

// Tenths are cut, not rounded: 41267 ms gives 41 and 267 / 100 = 2, so "41.2".
QString csvSeconds(qint64 ms) { return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000 / 100); }

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// The order here must match csvFields, field for field; nothing else ties a heading to its column.
QStringList csvColumns()
{
    return {QStringLiteral("なまえ"), QStringLiteral("日時"), QStringLiteral("計算"), QStringLiteral("レベル"),
            QStringLiteral("秒"), QStringLiteral("点数"), QStringLiteral("まちがえた問題"), QStringLiteral("シート"),
            QStringLiteral("紙")};
}

// The facts share one field, joined by "; " so that the separator itself never calls for quoting.
// A sheet number of 0 is still written, since the test is whether there is one, not its value.
QStringList csvFields(const NamedDrill &named)
{
    const DrillResult &drill = named.drill.result;
    QStringList facts;
    for (const Fact &fact : drill.missed)
        facts << factText(drill.operation, fact);
    return {named.childName, csvDateTime(drill.finishedAt), operationName(drill.operation),
            levelName(drill.level), csvSeconds(drill.durationMs), QString::number(drill.score),
            facts.join(QStringLiteral("; ")), drill.seed ? QString::number(*drill.seed) : QString(),
            drill.paper ? QStringLiteral("紙") : QString()};
}

// The mark belongs once at the very start of the file, so it is added here and not in csvLine.
QByteArray csvHeader()
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + csvLine(csvColumns()).toUtf8();
}

QByteArray csvLine(const NamedDrill &named)
{
    return csvLine(csvFields(named)).toUtf8();
}

QByteArray csvText(const QList<NamedDrill> &drills)
{
    QByteArray text = csvHeader();
    for (const NamedDrill &named : drills)
        text += csvLine(named);
    return text;
}

QString writeCsvFile(const QString &path, const QList<NamedDrill> &drills)
{
    // No reason means success, which this function's callers see as an empty text.
    return files::writeWholeFile(path, csvText(drills)).value_or(QString());
}

std::optional<QString> CsvExport::write(Store &store, std::optional<qint64> childId, const Progress &progress)
{
    constexpr int LinesBetweenReports = 1000;
    constexpr qsizetype BufferBytes = 256 * 1024;
    if (const auto refusal = m_file.open())
        return refusal;
    QIODevice &out = m_file.device();
    // Counting costs a query, so it is done only when someone is told the progress.
    const qint64 total = progress ? store.drillCount(childId) : 0;
    qint64 done = 0;
    std::optional<QString> failure;
    // Starting the buffer with the header means that a store without drills still yields a file
    // with its header line.
    QByteArray buffer = csvHeader();
    const auto flush = [&] {
        // A short write counts as a failure too; the reason is kept in `failure` for after the
        // reading.
        if (out.write(buffer) != buffer.size())
            failure = out.errorString();
        buffer.clear();
        return !failure;
    };
    const bool whole = store.readDrills(childId, [&](const NamedDrill &drill) {
        buffer += csvLine(drill);
        if (buffer.size() >= BufferBytes && !flush())
            return false;
        // Drills may be filed after the count was taken, so the total told is never below `done`:
        // with 1999 counted, the 2000th drill is told as 2000 of 2000.
        if (++done % LinesBetweenReports == 0 && progress && !progress(done, std::max(done, total)))
            m_stopped = true;
        return !m_stopped;
    });
    // When stopped, `failure` is empty, so the caller tells a stop from a finished file by
    // stopped().
    if (failure || m_stopped)
        return failure;
    if (whole && !flush())
        return failure;
    // On the disk now, so that a commit on the window's thread has nothing left to wait for.
    auto *file = qobject_cast<QFileDevice *>(&out);
    // The device's own buffer has to reach the system first, as fdatasync only syncs what the
    // system already holds.
    if (file && !file->flush())
        return file->errorString();
    if (file && ::fdatasync(file->handle()) != 0)
        return qt_error_string(errno);
    if (progress)
        progress(done, std::max(done, total));
    return std::nullopt;
}

} // namespace records
