// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/drill_result.h"

#include "drill/mode_names.h"
#include "drill/problem.h"

#include <QRegularExpression>

#include <array>
#include <string_view>

namespace records {

// Turns a drill's grid into the facts worth keeping, its numbers into the texts shown for them,
// and a typed time back into milliseconds. This function walks the cells from 1 to CellCount, so
// the facts come out in cell order, and takes those marked Missed or RightLater with the answer
// the grid holds. The other functions work from their arguments alone.
QList<Fact> missedFacts(const drill::DrillState &state)
{
    QList<Fact> facts;
    for (int k = 1; k <= drill::CellCount; ++k) {
        const int code = state.CellState[k];
        if (code == drill::Missed || code == drill::RightLater)
            facts.append({state.RowNums[drill::RowOfCell(k)], state.ColNums[drill::ColumnOfCell(k)], state.Answers[k]});
    }
    return facts;
}

namespace {

// The drill's own name, or the index itself for one outside the window's choices.
QString nameOr(std::string_view name, int index)
{
    return name.empty() ? QString::number(index) : QUtf8StringView(name).toString();
}

} // namespace

QString operationName(int operation) { return nameOr(drill::OperationName(operation), operation); }
QString levelName(int level) { return nameOr(drill::LevelName(level), level); }

QString operationSign(int operation)
{
    // An operation without a sign is shown as its number, as nameOr does for names.
    const std::string sign = drill::SignOfOperation(operation);
    return sign.empty() ? QString::number(operation) : QString::fromStdString(sign);
}

QString factText(int operation, const Fact &fact)
{
    return QStringLiteral("%1 %2 %3 = %4").arg(fact.left).arg(operationSign(operation)).arg(fact.top).arg(fact.result);
}

QString durationText(qint64 ms)
{
    // 83456 ms is 834 tenths: 834 / 600 = 1 minute, 83 % 60 = 23 seconds, 4 tenths, so "1:23.4".
    // Minutes do not turn into hours; an hour is "60:00.0".
    const qint64 tenths = ms / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

std::optional<qint64> parseDurationText(const QString &text)
{
    // NFKC: full-width digits and colon, as a Japanese input method types them, are the ASCII ones.
    static const QRegularExpression Time(QStringLiteral("^(\\d{1,3}):([0-5]\\d)(?:\\.(\\d))?$"));
    const QRegularExpressionMatch match = Time.match(text.normalized(QString::NormalizationForm_KC).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Without tenths the third capture is empty and reads as 0. "1:23.4" gives (60 + 23) * 1000 +
    // 400 = 83400; the longest text accepted, "999:59.9", gives 59999900, far below
    // LongestDurationMs.
    return (match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 1000
           + match.captured(3).toLongLong() * 100;
}

} // namespace records
