// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The store as the record window uses it: the class's session, or the family's record file with
// the window's own connection, opened on first use and let go when found broken. A StoreError
// becomes a message, not an exception. The long jobs on the file (a CSV export, deleting a child)
// run one at a time as store operations on the file's jobs' thread, each with its own connection;
// a file on a network file system is locked by the one connection that has it open, so while a
// job runs the job's connection has it, and the window none.

#include "class_link/class_session.h"
#include "records/record_book.h"
#include "family_store/record_store.h"
#include "record_access/background_job.h"
#include "store_texts/store_error_texts.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
namespace records { class CsvExport; }

class StoreAccess : public QObject {
    Q_OBJECT
public:
    // The family's file.
    StoreAccess(const QString &path, records::StatfsFunction statfsFunction);
    // A class's session; the drills that wait are kept beside its outbox.
    explicit StoreAccess(records::ClassSession *session);
    ~StoreAccess() override; // cancels the job under way and waits for it

    records::ClassSession *classSession() const { return m_class; }
    // Where the drills that could not be written wait.
    const QString &pendingPath() const { return m_path; }
    // Whether the file has no connection of the window's now (a class's session always has).
    bool closed() const { return !m_class && !m_store; }

    // Opens the file on first use or after a failure; null if it cannot (said why).
    records::Store *store();
    // Runs work on the store; a StoreError is said, not raised. False on failure.
    template <typename Work>
    bool use(Work &&work);
    // The book's drills that wait, filed; true when one was set aside, its child deleted meanwhile
    // (in another window): a drill is never filed under someone else.
    static bool fileWaiting(records::RecordBook &book, records::Store &store);
    // The drills that wait, once more at the end of the program; what cannot be kept is said in a
    // box over `window`.
    void lastTryAtQuit(records::RecordBook &book, QWidget *window);

    // Jobs over `window` (not started yet): the child's drills (everyone's without a child) written
    // to `csv`, read from the file or the class's server, and the child deleted.
    BackgroundJob *exportJob(QWidget *window, std::shared_ptr<records::CsvExport> csv, std::optional<qint64> childId) const;
    BackgroundJob *deletionJob(QWidget *window, qint64 childId) const;
    // Starts the job unless one runs (then it is deleted, and false returned).
    bool startJob(BackgroundJob *job);
    // The job's end: true when the file comes back to the window from the job.
    bool endJob();
    bool busy() const { return m_job != nullptr; }
    bool lent() const { return m_lent; }

signals:
    void said(const QString &text, bool problem);
    void opened(); // the file, with nothing to say about it

private:
    void lastClassTryAtQuit(records::RecordBook &book, QWidget *window);

    QString m_path;
    records::StatfsFunction m_statfs = nullptr;
    records::ClassSession *m_class = nullptr;
    std::unique_ptr<records::RecordStore> m_store;
    BackgroundJob *m_job = nullptr; // the export or deletion running, if any
    std::unique_ptr<store_work::ThreadedStoreOperations<RecordFile>> m_jobs; // made for the first job
    bool m_lent = false;
};

template <typename Work>
bool StoreAccess::use(Work &&work)
{
    records::Store *opened = store();
    if (!opened)
        return false;
    try {
        work(*opened);
        return true;
    } catch (const records::StoreError &error) {
        emit said(store_texts::message(error), true);
        // A file found broken or too new is let go; it is tried afresh at the next use.
        if (error.kind() == records::StoreError::Kind::Corrupt || error.kind() == records::StoreError::Kind::NewerSchema)
            m_store.reset();
        return false;
    }
}
