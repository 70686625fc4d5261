// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/server_class_window.h"

#include "class_store/class_listener.h"

ServerClassWindow::ServerClassWindow(const QString &connection, const records::Clock &clock)
    : m_operations([connection] { return std::make_unique<ServerClassData>(connection); },
                   QStringLiteral("class operations")),
      m_listener(new records::ClassListener(connection)), m_window(m_operations, clock)
{
    m_listenerThread.setObjectName(QStringLiteral("class listener"));
    m_listener->moveToThread(&m_listenerThread);
    QObject::connect(&m_listenerThread, &QThread::finished, m_listener, &QObject::deleteLater);
    // Across the threads, so queued: each reaches the window on the window's thread.
    // The teacher's window shows every child: it reads at every notice (gathered by the window).
    QObject::connect(m_listener, &records::ClassListener::classChanged, &m_window, &ClassWindow::classChanged);
    QObject::connect(m_listener, &records::ClassListener::playingChanged, &m_window, &ClassWindow::classChanged);
    QObject::connect(m_listener, &records::ClassListener::listeningChanged, &m_window, [this](bool listening) {
        m_listening = listening;
        m_window.setListening(listening);
    });
    m_listenerThread.start();
    QMetaObject::invokeMethod(m_listener, &records::ClassListener::start, Qt::QueuedConnection);
}

ServerClassWindow::~ServerClassWindow()
{
    // The listener ends what it is doing (libpq's timeouts bound it) and goes with its thread.
    m_listenerThread.quit();
    m_listenerThread.wait();
}
