// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one way a window has work done with a store without waiting for it: each operation is work
// with the store's data, run where the data lives, and an answer run afterwards on the asking
// thread, with what the work threw, if anything. Work that takes a while reports its progress,
// shown on the asking thread, and is told there when it is cancelled. Work keeps its answer in
// what it captured; it never touches the asker's objects, since it may run on another thread.

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace store_work {

// How far work has come; returns false once the operation is cancelled, and the work then stops
// as soon as it may.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// An operation's cancel: set by the asker, seen by the work's progress on any thread.
class Cancel {
public:
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};

// What the asker follows of an operation under way: its progress shown (the latest only, not
// each step the work reported) and its cancel. Either may be left empty.
struct Following {
    std::function<void(qint64 done, qint64 total)> show;
    std::shared_ptr<Cancel> cancel;
};

template <typename Data>
class StoreOperations {
public:
    using Work = std::function<void(Data &data)>;
    using ProgressWork = std::function<void(Data &data, const Progress &progress)>;
    using Answer = std::function<void(std::exception_ptr failure)>; // failure: null when none

    virtual ~StoreOperations() = default;
    // The answer comes on the thread of `asker`, and not at all once the asker is gone.
    void run(Work work, QObject *asker, Answer answer)
    {
        runWithProgress([work = std::move(work)](Data &data, const Progress &) { work(data); }, asker, {},
                        std::move(answer));
    }
    // The same, with progress shown to the asker while the asker is there.
    virtual void runWithProgress(ProgressWork work, QObject *asker, Following following, Answer answer) = 0;
};

namespace detail {

// Runs the work, catching what it throws: nothing unwinds through Qt's frames.
std::exception_ptr failureOf(const std::function<void()> &work);
// The work's progress as it reports it on its thread, shown through `answers` (on the asking
// thread) while the asker is there: one showing waits at a time, with the latest figures.
Progress progressTo(QObject *answers, QPointer<QObject> asker, Following following);

// The thread of threaded operations, with one object on it that runs their work in turn, and
// one on the asking thread that their answers pass through. Going, it waits for the work asked
// to be done (a change asked is never lost), and gives no answer not yet given.
class OperationsThread {
public:
    explicit OperationsThread(const QString &name);
    ~OperationsThread();
    OperationsThread(const OperationsThread &) = delete;
    OperationsThread &operator=(const OperationsThread &) = delete;

    // `worker` is moved to the thread, and deleted there when the thread ends.
    void adopt(QObject *worker);
    // Runs `work` on the thread after what was posted before; then `answer` on the asking thread
    // while the asker is there, after the progress the work reported.
    void post(QObject *worker, std::function<std::exception_ptr()> work, QPointer<QObject> asker,
              std::function<void(std::exception_ptr)> answer);
    QObject *answers() { return &m_answers; }

private:
    QThread m_thread;
    QObject *m_worker = nullptr; // on m_thread
    QObject m_answers; // on the asking thread: the answers pass through it, and go with it
};

} // namespace detail

// On the asking thread, at once: for data kept in memory.
template <typename Data>
class DirectStoreOperations : public StoreOperations<Data> {
public:
    using typename StoreOperations<Data>::ProgressWork;
    using typename StoreOperations<Data>::Answer;

    explicit DirectStoreOperations(Data &data) : m_data(data) {}
    void runWithProgress(ProgressWork work, QObject *, Following following, Answer answer) override
    {
        const Progress progress = [&following](qint64 done, qint64 total) {
            if (following.show)
                following.show(done, total);
            return !following.cancel || !following.cancel->cancelled();
        };
        answer(detail::failureOf([&] { work(m_data, progress); }));
    }

private:
    Data &m_data;
};

// On a thread of the operations' own, one after another in the order asked, with data made on
// that thread when first needed (a database connection belongs to the thread that opens it) and
// gone with it: the asking thread never waits for a server or a file. Asked on the thread the
// operations were made on.
template <typename Data>
class ThreadedStoreOperations : public StoreOperations<Data> {
public:
    using typename StoreOperations<Data>::ProgressWork;
    using typename StoreOperations<Data>::Answer;
    using MakeData = std::function<std::unique_ptr<Data>()>;

    explicit ThreadedStoreOperations(MakeData makeData, const QString &threadName = QStringLiteral("store operations"))
        : m_thread(threadName), m_holder(new Holder(std::move(makeData)))
    {
        m_thread.adopt(m_holder);
    }
    // Waits for the work asked to be done (a connection's timeouts bound it), answering no one:
    // work that is no longer worth doing by then says so itself, as a read overtaken does.
    ~ThreadedStoreOperations() override = default;

    void runWithProgress(ProgressWork work, QObject *asker, Following following, Answer answer) override
    {
        Q_ASSERT(QThread::currentThread() == m_thread.answers()->thread());
        const QPointer<QObject> askerAlive(asker);
        Holder *holder = m_holder;
        m_thread.post(
            holder,
            [holder, work = std::move(work), progress = detail::progressTo(m_thread.answers(), askerAlive, std::move(following))] {
                return detail::failureOf([&] { work(holder->data(), progress); });
            },
            askerAlive, std::move(answer));
    }

private:
    // Lives on the operations' thread and holds the data there.
    class Holder : public QObject {
    public:
        explicit Holder(MakeData makeData) : m_makeData(std::move(makeData)) {}
        Data &data()
        {
            if (!m_data)
                m_data = m_makeData();
            return *m_data;
        }

    private:
        MakeData m_makeData;
        std::unique_ptr<Data> m_data;
    };

    detail::OperationsThread m_thread;
    Holder *m_holder; // on m_thread, deleted there when it ends
};

} // namespace store_work
