// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class table's words, wherever it is shown (the teacher's window, the teacher's page): its
// column headings, one row's cells, the week's days, and the sheet field of いっせい スタート.

#include "class_records/class_week.h"

#include <QStringList>

#include <optional>

namespace class_records {

QStringList classTableHeadings();
// The cells of a row, in the headings' order: 出席番号, なまえ, いま, かいすう, the last time, its
// score, the best time and the change against last week.
QStringList classRowTexts(const WeekRow &row, bool playing);

QString dayText(QDate day);       // "1/4（月）"
QString weekText(QDate monday);   // "1/4（月） 〜 1/10（日）"

// The sheet field's sheet: none for an empty field; not valid for anything else but a number
// from 0 to 4294967295.
struct SheetField {
    bool valid = true;
    std::optional<quint32> sheet;
};
SheetField sheetField(const QString &text);
QString sheetText(const std::optional<quint32> &sheet);
inline QString badSheetText() { return QStringLiteral("シート ばんごうは 0 から 4294967295 まで です。"); }

} // namespace class_records
