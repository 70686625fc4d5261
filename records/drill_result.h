// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One finished drill as it is kept: when, which operation and level, how long, the first-try
// score, the facts that were not right at the first try, the sheet it was drawn from, and whether
// it was played on paper (timed with a stopwatch and typed in afterwards).

#include "drill/drill_state.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace records {

// One sum of the grid: left (the row number) combined with top (the column number).
struct Fact {
    int left = 0;
    int top = 0;
    int result = 0;
    bool operator==(const Fact &) const = default;
};

// The longest drill time the records take in: a stored time beyond it (a file changed by hand) is
// read as it. No drill lasts a year, and sums and charts of such times cannot overflow.
constexpr qint64 LongestDurationMs = 366LL * 24 * 3600 * 1000;

struct DrillResult {
    QDateTime finishedAt;
    int operation = 0;
    int level = 0;
    qint64 durationMs = 0;
    int score = 0;
    QList<Fact> missed; // in cell order
    std::optional<std::uint32_t> seed; // the sheet number; none for a paper drill without one
    bool paper = false;
};

// The facts of the cells that were answered wrong before they were answered right.
QList<Fact> missedFacts(const drill::DrillState &state);

QString operationName(int operation); // "たし算", "ひき算", "九九"
QString levelName(int level);         // "やさしい", "むずかしい"
QString operationSign(int operation); // "＋", "－", "×"
QString factText(int operation, const Fact &fact); // "7 × 8 = 56"

// A drill time as a stopwatch shows it: minutes, seconds and tenths, "1:23.4" (tenths cut, not rounded).
QString durationText(qint64 ms);
// A time as typed: "m:ss" or "m:ss.s" (tenths), in milliseconds; none for any other text.
std::optional<qint64> parseDurationText(const QString &text);

} // namespace records
