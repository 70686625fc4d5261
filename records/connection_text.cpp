// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/connection_text.h"

#include <QRegularExpression>

namespace records {

QString maskedPasswords(const QString &connection)
{
    // libpq's values: quoted with \' and \\ inside, or bare up to a space, where "\ " is a space too.
    static const QRegularExpression keyword(QStringLiteral(R"(password\s*=\s*('(?:[^'\\]|\\.)*'?|(?:[^\s\\]|\\.?)*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression uri(QStringLiteral(R"(((?:postgres(?:ql)?)://[^:@/\s"?]*):[^@/\s"]*@)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString shown = connection;
    shown.replace(keyword, QStringLiteral("password=…"));
    shown.replace(uri, QStringLiteral("\\1:…@"));
    return shown;
}

bool holdsPassword(const QString &connection)
{
    return maskedPasswords(connection) != connection;
}

} // namespace records
