// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's window on a class server, live: the server tells of every drill filed (LISTEN, on
// a connection of the listener's own), and the window reads the class again at once; while the
// listener is not listening, the window reads it every few seconds instead.

#include "class_window/class_window.h"
#include "class_window/server_class_data.h"
#include "records/class_listener.h"

class ServerClassWindow {
public:
    // The clock must outlive the window.
    ServerClassWindow(const QString &connection, const records::Clock &clock);

    ClassWindow &window() { return m_window; }
    const records::ClassListener &listener() const { return m_listener; }

private:
    ServerClassData m_data;
    records::ClassListener m_listener;
    ClassWindow m_window; // last made, first gone: it reads the data to the end
};
