// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/csv_export.h"

#include "files/output_file.h"

namespace records {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool looksLikeFormula(const QString &text)
{
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && FormulaStarts.contains(text.front());
}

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

QString csvSeconds(qint64 ms) { return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000 / 100); }

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QByteArray csvText(const QList<NamedDrill> &drills)
{
    QString text = QStringLiteral("なまえ,日時,計算,レベル,秒,点数,まちがえた問題\r\n");
    for (const NamedDrill &named : drills) {
        const DrillResult &drill = named.drill.result;
        QStringList facts;
        for (const Fact &fact : drill.missed)
            facts << factText(drill.operation, fact);
        text += csvLine({named.childName, csvDateTime(drill.finishedAt), operationName(drill.operation),
                         levelName(drill.level), csvSeconds(drill.durationMs), QString::number(drill.score),
                         facts.join(QStringLiteral("; "))});
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString writeCsvFile(const QString &path, const QList<NamedDrill> &drills)
{
    return files::writeWholeFile(path, csvText(drills)).value_or(QString());
}

} // namespace records
