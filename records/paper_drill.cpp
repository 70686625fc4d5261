// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/paper_drill.h"

namespace records {

namespace {

// A count of 0 to 999 as typed (full-width digits too); none for anything else.
std::optional<int> parseCount(const QString &text)
{
    // NFKC turns full-width digits into ASCII ones, so "１２" is read as 12.
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    bool ok = false;
    const int value = plain.toInt(&ok);
    // toInt takes a sign, so signs are refused apart, "-0" included. The length counts leading
    // zeros: 007 gives 7, but 0007 is refused.
    if (!ok || plain.size() > 3 || plain.startsWith(QLatin1Char('-')) || plain.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

PaperDrillCheck problem(const QString &text) { return {std::nullopt, text}; }

} // namespace

std::optional<std::uint32_t> parseSheetNumber(const QString &text, bool *ok)
{
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    *ok = true;
    if (plain.isEmpty())
        return std::nullopt;
    bool number = false;
    const qulonglong value = plain.toULongLong(&number);
    // Read in 64 bits so that a number past the 32-bit limit is seen here: 4294967296 is refused,
    // not wrapped to 0.
    if (!number || plain.startsWith(QLatin1Char('+')) || value > UINT32_MAX) {
        *ok = false;
        return std::nullopt;
    }
    return std::uint32_t(value);
}

PaperDrillCheck checkPaperDrill(const PaperDrillForm &form, const QDateTime &now)
{
    if (!form.date.isValid() || form.date > now.date())
        return problem(QStringLiteral("きょうより あとの ひは いれられません。"));
    const std::optional<qint64> time = parseDurationText(form.time);
    if (!time)
        return problem(QStringLiteral("タイムは 1:23 の ように いれてください。"));
    if (*time <= 0 || *time > LongestPaperDrillMs)
        return problem(QStringLiteral("タイムは 0:01 から 60:00 までです。"));
    const std::optional<int> number = parseCount(form.number);
    if (!number)
        return problem(form.byMistakes ? QStringLiteral("まちがいの かずを いれてください。")
                                       : QStringLiteral("てんを いれてください。"));
    // parseCount lets through up to 999; this limit keeps 100 - number below from going negative.
    if (*number > 100)
        return problem(form.byMistakes ? QStringLiteral("まちがいは 100 までです。")
                                       : QStringLiteral("てんは 100 までです。"));
    bool sheetOk = false;
    const std::optional<std::uint32_t> sheet = parseSheetNumber(form.sheet, &sheetOk);
    // The flag, not the missing value, tells a bad sheet number: an empty text is allowed and
    // leaves the seed empty.
    if (!sheetOk)
        return problem(QStringLiteral("シート ばんごうは 0 から 4294967295 までの かずです。"));

    DrillResult drill;
    // Only the date is the form's. The UTC offset is the one of now, even where that date had
    // another, as with summer time.
    drill.finishedAt = QDateTime(form.date, now.time(), Qt::OffsetFromUTC, now.offsetFromUtc());
    drill.operation = form.operation;
    drill.level = form.level;
    drill.durationMs = *time;
    // Five mistakes are kept as a score of 95.
    drill.score = form.byMistakes ? 100 - *number : *number;
    drill.seed = sheet;
    drill.paper = true;
    return {drill, {}};
}

} // namespace records
