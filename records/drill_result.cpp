// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/drill_result.h"

#include <array>

namespace records {

QList<Fact> missedFacts(const drill::DrillState &state)
{
    QList<Fact> facts;
    for (int k = 1; k <= drill::CellCount; ++k) {
        const int code = state.CellState[k];
        if (code == drill::Missed || code == drill::RightLater)
            facts.append({state.RowNums[(k - 1) / 10 + 1], state.ColNums[(k - 1) % 10 + 1], state.Answers[k]});
    }
    return facts;
}

namespace {

template <std::size_t N>
QString nameAt(const std::array<const char16_t *, N> &names, int index)
{
    return index >= 0 && index < int(N) ? QString::fromUtf16(names[std::size_t(index)]) : QString::number(index);
}

} // namespace

QString operationName(int operation) { return nameAt(std::array{u"たし算", u"ひき算", u"九九"}, operation); }
QString levelName(int level) { return nameAt(std::array{u"やさしい", u"むずかしい"}, level); }
QString operationSign(int operation) { return nameAt(std::array{u"＋", u"－", u"×"}, operation); }

QString factText(int operation, const Fact &fact)
{
    return QStringLiteral("%1 %2 %3 = %4").arg(fact.left).arg(operationSign(operation)).arg(fact.top).arg(fact.result);
}

QString durationText(qint64 ms)
{
    const qint64 tenths = ms / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

} // namespace records
