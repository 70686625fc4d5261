// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The right answer of an answer cell, worked out from what the window shows, as a child would:
// the row header on the left, the column header on top and the sign in the corner.

#include "drill_window/form1.h"

#include <QLineEdit>

inline int shownAnswer(const TForm1 &form, int k)
{
    const int left = form.edit(rowHeaderBox((k - 1) / 10 + 1))->text().toInt();
    const int top = form.edit(columnHeaderBox((k - 1) % 10 + 1))->text().toInt();
    const QString sign = form.edit(CornerBox)->text();
    if (sign == QStringLiteral("＋")) return left + top;
    if (sign == QStringLiteral("－")) return left - top;
    return left * top;
}
