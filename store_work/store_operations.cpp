// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_work/store_operations.h"

#include <mutex>
#include <utility>

namespace store_work::detail {

namespace {

// The figures last reported, waiting to be shown on the asking thread.
struct ShownProgress {
    std::mutex mutex;
    qint64 done = 0;
    qint64 total = 0;
    bool waiting = false; // a showing is on its way to the asking thread
};

} // namespace

std::exception_ptr failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) { // handed to the asker, never through Qt's frames
        return std::current_exception();
    }
    return nullptr;
}

Progress progressTo(QObject *answers, QPointer<QObject> asker, Following following)
{
    auto shown = std::make_shared<ShownProgress>();
    return [answers, asker, following = std::move(following), shown](qint64 done, qint64 total) {
        if (following.show) {
            const std::lock_guard lock(shown->mutex);
            shown->done = done;
            shown->total = total;
            // However often the work reports, the asking thread has one showing at a time to do.
            if (!std::exchange(shown->waiting, true))
                QMetaObject::invokeMethod(
                    answers,
                    [asker, show = following.show, shown] {
                        qint64 latestDone, latestTotal;
                        {
                            const std::lock_guard lock(shown->mutex);
                            latestDone = shown->done;
                            latestTotal = shown->total;
                            shown->waiting = false;
                        }
                        if (asker)
                            show(latestDone, latestTotal);
                    },
                    Qt::QueuedConnection);
        }
        return !following.cancel || !following.cancel->cancelled();
    };
}

OperationsThread::OperationsThread(const QString &name)
{
    m_thread.setObjectName(name);
    m_thread.start();
}

OperationsThread::~OperationsThread()
{
    // After the work asked, in its turn, even if the thread has not yet begun to take it.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [thread = &m_thread] { thread->quit(); }, Qt::QueuedConnection);
    else
        m_thread.quit();
    m_thread.wait();
}

void OperationsThread::adopt(QObject *worker)
{
    Q_ASSERT(!m_worker);
    m_worker = worker;
    worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
}

void OperationsThread::post(QObject *worker, std::function<std::exception_ptr()> work, QPointer<QObject> asker,
                            std::function<void(std::exception_ptr)> answer)
{
    QObject *answers = &m_answers;
    QMetaObject::invokeMethod(
        worker,
        [answers, asker, work = std::move(work), answer = std::move(answer)] {
            const std::exception_ptr failure = work();
            // Through m_answers, which outlives this thread, after the progress reported; the
            // asker is looked at on its own thread only.
            QMetaObject::invokeMethod(
                answers,
                [asker, answer, failure] {
                    if (asker)
                        answer(failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace store_work::detail
