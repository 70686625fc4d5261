// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the teacher's window has its class read and changed: each operation is work with the
// ClassData, run where the data lives, and an answer run afterwards on the asking thread, with
// what the work threw, if anything. Work keeps its answer in what it captured; it never touches
// the asker's objects, since it may run on another thread.

#include "class_records/class_data.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

namespace class_records {

class ClassOperations {
public:
    using Work = std::function<void(ClassData &)>;
    using Answer = std::function<void(std::exception_ptr failure)>; // failure: null when none

    virtual ~ClassOperations() = default;
    // The answer comes on the thread of `asker`, and not at all once the asker is gone.
    virtual void run(Work work, QObject *asker, Answer answer) = 0;
};

// On the asking thread, at once: for data kept in memory.
class DirectClassOperations : public ClassOperations {
public:
    explicit DirectClassOperations(ClassData &data) : m_data(data) {}
    void run(Work work, QObject *asker, Answer answer) override;

private:
    ClassData &m_data;
};

// On a thread of the operations' own, one after another in the order asked, with data made on
// that thread when first needed (a database connection belongs to the thread that opens it) and
// gone with it: the asking thread never waits for a server.
class ThreadedClassOperations : public ClassOperations {
public:
    using MakeData = std::function<std::unique_ptr<ClassData>()>;
    explicit ThreadedClassOperations(MakeData makeData);
    // Waits for the work under way (a connection's timeouts bound it); work not begun is dropped.
    ~ThreadedClassOperations() override;
    ThreadedClassOperations(const ThreadedClassOperations &) = delete;
    ThreadedClassOperations &operator=(const ThreadedClassOperations &) = delete;

    void run(Work work, QObject *asker, Answer answer) override;

private:
    QThread m_thread;
    QObject *m_worker; // on m_thread, deleted there when it ends
    QObject m_answers; // on the asking thread: the answers pass through it, and go with it
};

} // namespace class_records
