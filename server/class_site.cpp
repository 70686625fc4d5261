// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/class_site.h"

#include "class_store/class_listener.h"
#include "server/database_worker.h"
#include "server_http/own_thread.h"

ClassSite::ClassSite(QString name, const QString &database, SignInGuard &guard)
    : m_name(std::move(name)),
      m_worker(onThreadOfItsOwn(m_databaseThread, new DatabaseWorker(database), &DatabaseWorker::connectNow)),
      m_listener(onThreadOfItsOwn(m_listenerThread, new records::ClassListener(database),
                                  &records::ClassListener::start)),
      m_live(*m_worker), m_teachers(database, *m_worker, m_name), m_teacherApi(m_teachers, guard, m_name)
{
    using records::ClassListener;
    // Each teacher's page reads its table again when a drill is filed or one starts or ends.
    QObject::connect(m_listener, &ClassListener::classChanged, &m_teachers, &TeacherSessions::classChanged);
    QObject::connect(m_listener, &ClassListener::playingChanged, &m_teachers, &TeacherSessions::classChanged);
    // Back after the database was away: what was filed meanwhile was told to no one.
    QObject::connect(m_listener, &ClassListener::listeningChanged, &m_teachers, [this](bool listening) {
        if (listening)
            m_teachers.classChanged();
    });
    QObject::connect(m_worker, &DatabaseWorker::reachableChanged, &m_live, &LiveChannel::setReachable);
    QObject::connect(m_listener, &ClassListener::startHeard, &m_live, &LiveChannel::startHeard);
    // The listener notices a server gone, or back, on its own connection: the worker looks at once.
    QObject::connect(m_listener, &ClassListener::listeningChanged, m_worker, &DatabaseWorker::checkConnection);
}

ClassSite::~ClassSite()
{
    if (!m_started) { // their threads never ran
        delete m_worker;
        delete m_listener;
        return;
    }
    for (QThread *thread : {&m_databaseThread, &m_listenerThread}) {
        thread->quit();
        thread->wait();
    }
}

void ClassSite::start()
{
    m_started = true;
    m_databaseThread.start();
    m_listenerThread.start();
}
