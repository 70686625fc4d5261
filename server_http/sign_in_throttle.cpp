// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/sign_in_throttle.h"

// Keeps failure times and announced waits by address, dropping outdated entries whenever a call
// brings the time. A caller asks waitSeconds before a try, then reports its outcome; a refused try
// goes to firstRefusal with the seconds returned here.
int SignInThrottle::waitSeconds(const QString &address, qint64 nowMs)
{
    forgetOld(nowMs);
    const QList<qint64> failures = m_failures.value(address);
    if (failures.size() < FailuresAllowed)
        return 0;
    // The try is allowed once fewer than FailuresAllowed remain within the window.
    const qint64 waitMs = failures[failures.size() - FailuresAllowed] + WindowMs - nowMs;
    // Failures at 0, 1000, 2000, 3000 and 4000, asked at 10500: 0 + 60000 - 10500 = 49500 ms,
    // rounded up to 50 s.
    return int((waitMs + 999) / 1000);
}

void SignInThrottle::failed(const QString &address, qint64 nowMs)
{
    forgetOld(nowMs);
    m_failures[address].append(nowMs);
}

void SignInThrottle::succeeded(const QString &address) { m_failures.remove(address); }

void SignInThrottle::forgive(const QString &address, qint64 failedAtMs)
{
    const auto found = m_failures.find(address);
    if (found == m_failures.end())
        return;
    // Matches by value, so it needs the very time given to failed().
    found->removeOne(failedAtMs);
    if (found->isEmpty())
        m_failures.erase(found);
}

bool SignInThrottle::firstRefusal(const QString &address, qint64 nowMs, int waitSeconds)
{
    forgetOld(nowMs);
    // forgetOld removes the entry when its wait ends, so the next wait is told anew.
    if (m_heldUntil.contains(address))
        return false;
    m_heldUntil.insert(address, nowMs + waitSeconds * qint64(1000));
    return true;
}

void SignInThrottle::forgetOld(qint64 nowMs)
{
    m_heldUntil.removeIf([nowMs](const auto &held) { return held.value() <= nowMs; });
    // Every address's old failures go, so that the table holds only the last minute's.
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        QList<qint64> &times = it.value();
        while (!times.isEmpty() && times.front() <= nowMs - WindowMs)
            times.removeFirst();
        it = times.isEmpty() ? m_failures.erase(it) : std::next(it);
    }
}
