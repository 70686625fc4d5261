// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class's server as a pupil's computer speaks to it: the data of the worker's store
// operations, made and used on their thread. The connection is made when there is none (again
// after a failure), with the server's clock measured against ours; the listener, on a
// connection of its own, hears the server's notices in that thread's event loop.

#include "class_store/class_listener.h"
#include "class_store/class_store.h"
#include "records/clock.h"
#include "store_work/store_operations.h"

#include <memory>
#include <optional>

namespace records {

class ClassLine {
public:
    ClassLine(QString connection, const Clock &clock, ClassListenerIntervals listener = {});
    ~ClassLine();

    // Connects when not connected, then gives how far the server's clock was ahead of this
    // computer's (behind: below 0) in `measuredAheadMs`. Throws StoreError.
    ClassStore &server(std::optional<qint64> &measuredAheadMs);
    void drop(); // after a failure: the next use connects afresh
    ClassListener &listener(); // made, not started, on first use

private:
    QString m_connection;
    const Clock &m_clock;
    ClassListenerIntervals m_listenerIntervals;
    std::unique_ptr<ClassStore> m_store;
    std::unique_ptr<ClassListener> m_listener;
};

using ClassLineOperations = store_work::StoreOperations<ClassLine>;

} // namespace records
