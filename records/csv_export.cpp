// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/csv_export.h"

#include <QSaveFile>

#include <cstdlib>

namespace records {

namespace {

QString csvField(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// ISO 8601 with the offset always written out, "+00:00" too (Qt writes "Z" for UTC).
QString dateTimeText(const QDateTime &when)
{
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString secondsText(qint64 ms) { return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000 / 100); }

} // namespace

QByteArray csvText(const QList<StoredDrill> &drills)
{
    QString text = QStringLiteral("日時,計算,レベル,秒,点数,まちがえた問題\r\n");
    for (const StoredDrill &stored : drills) {
        const DrillResult &drill = stored.result;
        QStringList facts;
        for (const Fact &fact : drill.missed)
            facts << factText(drill.operation, fact);
        const QStringList fields{dateTimeText(drill.finishedAt), operationName(drill.operation),
                                 levelName(drill.level), secondsText(drill.durationMs),
                                 QString::number(drill.score), facts.join(QStringLiteral("; "))};
        QStringList quoted;
        for (const QString &field : fields)
            quoted << csvField(field);
        text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QString writeCsvFile(const QString &path, const QList<StoredDrill> &drills)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csvText(drills)) < 0 || !file.commit())
        return file.errorString();
    return {};
}

} // namespace records
