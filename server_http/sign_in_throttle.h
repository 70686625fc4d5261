// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Wrong passwords counted by the address they came from: after FailuresAllowed of them within a
// WindowMs, that address waits until the oldest of them is a WindowMs old before it may try
// again, so that passwords cannot be guessed quickly. Times are the caller's clock, in ms.

#include <QHash>
#include <QList>
#include <QString>

class SignInThrottle {
public:
    static constexpr int FailuresAllowed = 5;
    static constexpr qint64 WindowMs = 60'000;

    // 0 when the address may try now, else the seconds to wait (rounded up).
    int waitSeconds(const QString &address, qint64 nowMs);
    void failed(const QString &address, qint64 nowMs);
    void succeeded(const QString &address); // its count starts again
    void forgive(const QString &address, qint64 failedAtMs); // that one was no wrong password
    // For a try refused while the address waits `waitSeconds`: true for the first refusal of
    // that wait only, the one worth telling the administrator.
    bool firstRefusal(const QString &address, qint64 nowMs, int waitSeconds);

private:
    void forgetOld(qint64 nowMs);

    QHash<QString, QList<qint64>> m_failures; // by address, oldest first, only those within WindowMs
    QHash<QString, qint64> m_heldUntil;       // by address, the end of the wait already told
};
