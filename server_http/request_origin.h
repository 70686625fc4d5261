// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a browser's request says of where it comes from and whom it carries: its Origin against
// the server's own address (Host), whether it may carry a password, and a cookie by name.

#include <QByteArray>

class QHostAddress;

#include <optional>

// True when `origin` is exactly this server's own, "http://HOST" for the request's Host header
// (https with `secure`). A request without an Origin is not same-origin.
bool sameOrigin(const QByteArray &origin, const QByteArray &host, bool secure);

// True when a password may come this way: over HTTPS, or in the clear from this machine itself
// (a loopback peer, IPv4, IPv6 or IPv4 written as IPv6).
bool mayBringPassword(bool secure, const QHostAddress &peer);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"), none when it is not there.
std::optional<QByteArray> cookieValue(const QByteArray &cookieHeader, const QByteArray &name);
