// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/child_deletion.h"

#include "record_access/background_job.h"
#include "record_window/child_picker.h"
#include "record_access/store_access.h"
#include "widgets/error_box.h"

// Keeps the book and the list of names in step with a deletion. A class's is finished within the
// call; the file's comes in two halves, the child hidden before the job starts and the list
// rebuilt once it ends.
ChildDeletion::ChildDeletion(QWidget &window, StoreAccess &access, records::RecordBook &book, ChildPicker &picker)
    : QObject(&window), m_window(window), m_access(access), m_book(book), m_picker(picker)
{
}

BackgroundJob *ChildDeletion::erase(qint64 child)
{
    if (m_access.classSession()) {
        std::optional<qint64> next;
        if (m_access.use([&](records::Store &store) {
                store.deleteChild(child, {});
                next = store.lastUsedChild();
            })) {
            // Reached only when neither store call threw a StoreError; otherwise book and list
            // stay as they were.
            m_book.childDeleted(child);
            emit erased();
            m_picker.reload(next);
        }
        return nullptr;
    }
    BackgroundJob *job = m_access.deletionJob(&m_window, child);
    connect(job, &BackgroundJob::finished, this,
            [this](const QString &failure) { runHandler(&m_window, [&] { jobEnded(failure); }); });
    // Off the list before the job may take the file.
    m_book.childDeleted(child);
    // Must precede reload, which skips this id: the file still holds the child.
    m_picker.leaveOut(child);
    m_picker.reload(std::nullopt);
    emit erased();
    return job;
}

void ChildDeletion::jobEnded(const QString &failure)
{
    // Comes first: while the file is lent, store() gives null and the reload below would list
    // nobody.
    emit jobEnding();
    m_picker.leaveOut(std::nullopt);
    if (!failure.isEmpty())
        emit said(QStringLiteral("きろくを けせませんでした: %1").arg(failure), true);
    // Read before reload clears the list, so a name chosen meanwhile stays chosen.
    std::optional<qint64> next = m_picker.chosenChild();
    if (!next)
        m_access.use([&](records::Store &store) { next = store.lastUsedChild(); });
    m_picker.reload(next);
    emit ended();
}
