// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Jobs waiting for one worker, taken from each client in turn: a browser that sends a flood waits
// behind its own requests, not in front of the other pupils'. Each client has at most a few
// waiting; more is refused, so that one client cannot fill the memory either. Not thread-safe:
// its owner holds the lock.

#include <QHash>
#include <QQueue>
#include <QString>

#include <optional>

template <typename Job>
class FairQueue {
public:
    explicit FairQueue(int perClient) : m_perClient(perClient) {}

    // False, with nothing queued, when the client already has perClient jobs waiting.
    bool push(const QString &client, Job job)
    {
        QQueue<Job> &waiting = m_waiting[client];
        if (waiting.size() >= m_perClient)
            return false;
        if (waiting.isEmpty())
            m_turns.enqueue(client);
        waiting.enqueue(std::move(job));
        return true;
    }

    // The oldest job of the client whose turn it is; that client goes to the back of the line.
    std::optional<Job> pop()
    {
        if (m_turns.isEmpty())
            return std::nullopt;
        const QString client = m_turns.dequeue();
        QQueue<Job> &waiting = m_waiting[client];
        Job job = waiting.dequeue();
        if (waiting.isEmpty())
            m_waiting.remove(client);
        else
            m_turns.enqueue(client);
        return job;
    }

    bool isEmpty() const { return m_turns.isEmpty(); }

private:
    int m_perClient;
    QHash<QString, QQueue<Job>> m_waiting;
    QQueue<QString> m_turns; // the clients with jobs waiting, the next first
};
