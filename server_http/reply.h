// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An answer to one API request: its HTTP status and its body (none for 204), JSON unless it says
// otherwise.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonDocument>

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Reply json(int status, const QJsonObject &object)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
    }
    static Reply error(int status, const QString &why) { return json(status, {{QStringLiteral("error"), why}}); }
    static Reply unreachable() { return error(503, QStringLiteral("unreachable")); }
};
