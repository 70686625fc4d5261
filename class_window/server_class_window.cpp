// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/server_class_window.h"

ServerClassWindow::ServerClassWindow(const QString &connection, const records::Clock &clock)
    : m_data(connection), m_listener(connection), m_window(m_data, clock)
{
    QObject::connect(&m_listener, &records::ClassListener::drillsAdded, &m_window, &ClassWindow::classChanged);
    QObject::connect(&m_listener, &records::ClassListener::listeningChanged, &m_window, &ClassWindow::setListening);
    m_listener.start();
}
