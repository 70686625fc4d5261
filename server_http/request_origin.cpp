// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/request_origin.h"

#include <QHostAddress>
#include <QList>

// Judges a request by its Origin, peer address and cookies, keeping no state between calls.
bool sameOrigin(const QByteArray &origin, const QByteArray &host, bool secure)
{
    if (origin.isEmpty() || host.isEmpty())
        return false;
    return origin.compare((secure ? "https://" : "http://") + host, Qt::CaseInsensitive) == 0;
}

bool mayBringPassword(bool secure, const QHostAddress &peer)
{
    if (secure)
        return true;
    bool mapped = false;
    const quint32 ipv4 = peer.toIPv4Address(&mapped);
    // `mapped` is true for plain IPv4 as well as for IPv4 written as IPv6; both are tested in
    // their IPv4 form.
    return mapped ? QHostAddress(ipv4).isLoopback() : peer.isLoopback();
}

std::optional<QByteArray> cookieValue(const QByteArray &cookieHeader, const QByteArray &name)
{
    for (const QByteArray &pair : cookieHeader.split(';')) {
        const qsizetype equals = pair.indexOf('=');
        // Only the first equals sign splits, so a=b=c gives b=c.
        if (equals > 0 && pair.left(equals).trimmed() == name)
            return pair.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}
