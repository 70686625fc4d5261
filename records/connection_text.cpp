// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/connection_text.h"

#include <QRegularExpression>

namespace records {

namespace {

// libpq's values: quoted with \' and \\ inside, or bare up to a space, where "\ " is a space too.
const QRegularExpression &passwordKeyword()
{
    static const QRegularExpression keyword(QStringLiteral(R"(password\s*=\s*('(?:[^'\\]|\\.)*'?|(?:[^\s\\]|\\.?)*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return keyword;
}

const QRegularExpression &uriPassword()
{
    static const QRegularExpression uri(QStringLiteral(R"(((?:postgres(?:ql)?)://[^:@/\s"?]*):[^@/\s"]*@)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return uri;
}

} // namespace

QString maskedPasswords(const QString &connection)
{
    QString shown = connection;
    shown.replace(passwordKeyword(), QStringLiteral("password=…"));
    shown.replace(uriPassword(), QStringLiteral("\\1:…@"));
    return shown;
}

QString withoutPasswords(const QString &connection)
{
    QString without = connection;
    without.replace(passwordKeyword(), QString());
    without.replace(uriPassword(), QStringLiteral("\\1@"));
    return without;
}

bool holdsPassword(const QString &connection)
{
    return maskedPasswords(connection) != connection;
}

} // namespace records
