// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Hears the class's server say that a child's drill was filed, that the class as a whole changed
// (its names or settings), that a drill started or ended on a pupil's computer, or that the
// teacher started the class (PostgreSQL's LISTEN, on a
// connection of its own). Qt's driver reads the notices when the connection's socket becomes
// readable, in the event loop of the thread that made the connection: make this object, and
// call start(), on the thread that is to hear them.
// A server gone away is noticed by a cheap query every checkMs (the driver says nothing of a
// closed socket), and the connection is made again every retryMs until it is back. Connecting
// and the check wait for the server (ClassStore::ConnectTimeoutS at most to connect, and
// ClassStore::EverydayLimits for a statement): a window's thread should give the listener a
// thread of its own, as ClassWorker's is.

#include <QObject>
#include <QSet>
#include "store_sql/sql_connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <optional>

class QTimer;

namespace records {

// How soon a server gone away is noticed, and tried again (tests give short ones).
struct ClassListenerIntervals {
    int retryMs = 3000;
    int checkMs = 2000;
};

class ClassListener : public QObject {
    Q_OBJECT
public:
    explicit ClassListener(QString connection, ClassListenerIntervals intervals = {}, QObject *parent = nullptr);
    ~ClassListener() override;

    void start(); // connects and listens; while the server is away, tries again every retryMs
    bool listening() const { return m_listening; }

    // What a notice on the class's channel is about: a child's id, 0 for the class as a whole
    // (no payload), or nothing for a payload that is neither (anyone may NOTIFY).
    static std::optional<qint64> changedChild(const QString &payload);

signals:
    // A drill of this child was filed, or (0) the class as a whole changed: once for each in a
    // burst of notices.
    void classChanged(qint64 childId);
    void startHeard(qint64 startId);    // the teacher's start of that row (not yet read, nor trusted)
    void playingChanged();              // a drill started or ended on a pupil's computer
    void listeningChanged(bool listening);

private:
    void connectAndListen();
    void check();
    void drop(); // closes the connection; tries again after retryMs
    void take(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);
    void setListening(bool listening);

    QString m_connection;
    ClassListenerIntervals m_intervals;
    std::optional<SqlConnection> m_link; // made on the thread that listens
    QTimer *m_timer = nullptr; // the next try while away, the next check while listening
    bool m_listening = false;
    QSet<qint64> m_changesToTell; // heard in this burst; told once the driver has handed them all
};

} // namespace records
