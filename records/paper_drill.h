// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A drill played on paper with a stopwatch, as a parent types it in: checked whole before it is
// kept, with a message for the first thing that is wrong.

#include "records/drill_result.h"

#include <QDate>
#include <QString>

#include <optional>

namespace records {

struct PaperDrillForm {
    QDate date;
    int operation = 0;
    int level = 0;
    QString time;       // "m:ss", or "m:ss.s"
    bool byMistakes = true; // the number is the count of mistakes, else the score
    QString number;
    QString sheet;      // may be empty
};

struct PaperDrillCheck {
    std::optional<DrillResult> drill; // what to keep, when all is right
    QString problem;                  // else what is wrong, for the form
};

// The longest drill that can be typed in.
constexpr qint64 LongestPaperDrillMs = 3600 * 1000;

// The drill as it is kept, finished on its date at the time of day `now` shows (now's own date
// is today: a later one is refused).
PaperDrillCheck checkPaperDrill(const PaperDrillForm &form, const QDateTime &now);

// A sheet number as typed: none for an empty text; false in `ok` for a text that is not one.
std::optional<std::uint32_t> parseSheetNumber(const QString &text, bool *ok);

} // namespace records
