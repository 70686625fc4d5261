// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_operations.h"

namespace class_records {

namespace {

std::exception_ptr failureOf(const ClassOperations::Work &work, ClassData &data)
{
    try {
        work(data);
    } catch (...) { // handed to the asker, never through Qt's frames
        return std::current_exception();
    }
    return nullptr;
}

// Lives on the operations' thread and holds the data there.
class DataHolder : public QObject {
public:
    explicit DataHolder(ThreadedClassOperations::MakeData makeData) : m_makeData(std::move(makeData)) {}
    ClassData &data()
    {
        if (!m_data)
            m_data = m_makeData();
        return *m_data;
    }

private:
    ThreadedClassOperations::MakeData m_makeData;
    std::unique_ptr<ClassData> m_data;
};

} // namespace

void DirectClassOperations::run(Work work, QObject *, Answer answer)
{
    answer(failureOf(work, m_data));
}

ThreadedClassOperations::ThreadedClassOperations(MakeData makeData) : m_worker(new DataHolder(std::move(makeData)))
{
    m_thread.setObjectName(QStringLiteral("class operations"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

ThreadedClassOperations::~ThreadedClassOperations()
{
    m_thread.quit();
    m_thread.wait();
}

void ThreadedClassOperations::run(Work work, QObject *asker, Answer answer)
{
    auto *holder = static_cast<DataHolder *>(m_worker);
    QObject *answers = &m_answers;
    QPointer<QObject> askerAlive(asker);
    QMetaObject::invokeMethod(
        holder,
        [holder, answers, askerAlive, work = std::move(work), answer = std::move(answer)] {
            const std::exception_ptr failure = failureOf(work, holder->data());
            // Through m_answers, which outlives this thread; the asker is looked at on its own
            // thread only.
            QMetaObject::invokeMethod(
                answers,
                [askerAlive, answer, failure] {
                    if (askerAlive)
                        answer(failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace class_records
