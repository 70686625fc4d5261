// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's window on a class server, live: the server tells of every drill filed and every
// change to the names and settings (LISTEN, on a connection of the listener's own), and the
// window reads the class again at once; while the listener is not listening, the window reads it
// every few seconds instead. The listener waits for the server when it connects and checks it,
// so it has a thread of its own: the window does not stop each time it tries a server that has
// gone away. The window's reads and changes run on a thread of their own too, with a
// connection of their own.

#include "class_window/class_window.h"
#include "class_window/server_class_data.h"

#include <QThread>

namespace records {
class ClassListener;
}

class ServerClassWindow {
public:
    // The clock must outlive the window.
    ServerClassWindow(const QString &connection, const records::Clock &clock);
    ~ServerClassWindow();
    ServerClassWindow(const ServerClassWindow &) = delete;
    ServerClassWindow &operator=(const ServerClassWindow &) = delete;

    ClassWindow &window() { return m_window; }
    bool listening() const { return m_listening; } // as last told by the listener

private:
    class_records::ThreadedClassOperations m_operations;
    QThread m_listenerThread;
    records::ClassListener *m_listener; // on m_listenerThread, deleted there when it ends
    ClassWindow m_window; // last made, first gone: it reads the data to the end
    bool m_listening = false;
};
