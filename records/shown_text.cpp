// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/shown_text.h"

#include <QList>

namespace records {

QString escapedControls(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // A line break stays one: messages have several lines. Everything else that steers the
        // text instead of being read (C0, DEL, C1, the bidirectional and zero-width marks) is spelt.
        if (c == U'\n' || (category != QChar::Other_Control && category != QChar::Other_Format))
            shown += QString::fromUcs4(&c, 1);
        else if (c < 0x100)
            shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

} // namespace records
