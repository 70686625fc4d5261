// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_table_text.h"

#include "records/drill_result.h"

#include <limits>

namespace class_records {

namespace {

// Puts the class table's values into the words shown in its cells, week headings and sheet field.
// classRowTexts builds a row from the small formatters above it, which show this dash where a
// value is missing, so that an absent time is not taken for zero. sheetField reads what was typed
// for a sheet, and sheetText words the outcome.
const QString NoValue = QStringLiteral("—");

QString timeText(const std::optional<WeekTime> &time)
{
    if (!time)
        return NoValue;
    QString text = records::durationText(time->ms);
    if (time->onPaper)
        text += QStringLiteral("（%1）").arg(paperMark());
    return text;
}

QString drillsText(const WeekRow &row)
{
    // The count already includes the paper drills; the bracket tells how many of them were on
    // paper and is left out when there were none.
    QString text = QString::number(row.drills);
    if (row.paperDrills > 0)
        text += QStringLiteral("（%1 %2）").arg(paperMark()).arg(row.paperDrills);
    return text;
}

// Seconds and tenths, with which way it went: "3.4 びょう はやく".
QString changeText(const std::optional<qint64> &changeMs)
{
    if (!changeMs)
        return NoValue;
    if (*changeMs == 0)
        return QStringLiteral("おなじ");
    const qint64 ms = std::abs(*changeMs);
    // Tenths are cut off, not rounded: a change of -3456 ms gives 3 and 456 / 100 = 4, shown as
    // 3.4 and はやく.
    const QString seconds = QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000 / 100);
    return *changeMs < 0 ? QStringLiteral("%1 びょう はやく").arg(seconds) : QStringLiteral("%1 びょう おそく").arg(seconds);
}

} // namespace

QStringList classTableHeadings()
{
    return {QStringLiteral("出席番号"),       QStringLiteral("なまえ"),        QStringLiteral("いま"),
            QStringLiteral("かいすう"),       QStringLiteral("さいごの タイム"), QStringLiteral("さいごの てん"),
            QStringLiteral("ベスト タイム"), QStringLiteral("せんしゅうと くらべて")};
}

QStringList classRowTexts(const WeekRow &row, bool playing)
{
    // The cells must stay in the order of classTableHeadings, as nothing but position ties a cell
    // to its heading.
    return {QString::number(row.pupil.number),
            row.pupil.name,
            playing ? QStringLiteral("ドリルちゅう") : QString(),
            drillsText(row),
            timeText(row.last),
            row.lastScore ? QStringLiteral("%1てん").arg(*row.lastScore) : NoValue,
            timeText(row.best),
            changeText(row.changeMs)};
}

QString dayText(QDate day)
{
    // Monday comes first because dayOfWeek counts from 1 for Monday to 7 for Sunday. The day must
    // be valid: an invalid one has dayOfWeek 0, which would index before the string.
    static const QString weekdays = QStringLiteral("月火水木金土日");
    return QStringLiteral("%1/%2（%3）").arg(day.month()).arg(day.day()).arg(weekdays[day.dayOfWeek() - 1]);
}

QString weekText(QDate monday) { return QStringLiteral("%1 〜 %2").arg(dayText(monday), dayText(monday.addDays(6))); }

SheetField sheetField(const QString &text)
{
    // An empty field is valid and has no sheet, which sheetText words as each child having their
    // own.
    if (text.trimmed().isEmpty())
        return {};
    bool ok = false;
    // Read into a wider type than the sheet's, so that 4294967296 is turned away by the comparison
    // below instead of wrapping to 0.
    const qulonglong number = text.trimmed().toULongLong(&ok);
    if (!ok || number > std::numeric_limits<quint32>::max())
        return {false, std::nullopt};
    return {true, quint32(number)};
}

QString sheetText(const std::optional<quint32> &sheet)
{
    return sheet ? QStringLiteral("シート ばんごう %1").arg(*sheet)
                 : QStringLiteral("シートは ひとりひとりの もの");
}

} // namespace class_records
