// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One class as the server serves it: its database's worker and listener, each on a thread of its
// own, its pages' live channel, its teachers' sessions and their API. Each class has its own, so
// that one class's database away leaves the others as they are.

#include "server/live_channel.h"
#include "server/teacher_api.h"
#include "server/teacher_sessions.h"

#include <QByteArray>
#include <QString>
#include <QThread>

class DatabaseWorker;
namespace records {
class ClassListener;
}

class ClassSite {
public:
    // `name`: the class's folder in the server's addresses ("3-1"), empty for the one class at "/";
    // `guard`: the server's, shared by its classes.
    ClassSite(QString name, const QString &database, SignInGuard &guard);
    ~ClassSite();
    ClassSite(const ClassSite &) = delete;
    ClassSite &operator=(const ClassSite &) = delete;

    void start(); // once the server listens
    const QString &name() const { return m_name; }
    DatabaseWorker &worker() { return *m_worker; }
    LiveChannel &live() { return m_live; }
    TeacherApi &teacher() { return m_teacherApi; }

private:
    QString m_name;
    QThread m_databaseThread;
    QThread m_listenerThread;
    DatabaseWorker *m_worker;           // on its thread, deleted there
    records::ClassListener *m_listener; // likewise
    LiveChannel m_live;
    TeacherSessions m_teachers;
    TeacherApi m_teacherApi;
    bool m_started = false;
};
