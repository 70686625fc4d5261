// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_file.h"

#include "record_window/background_job.h"
#include "records/csv_export.h"

// Holds the window's connection to the record file and lets at most one background job run beside
// it. open makes the connection when needed; close, openPatiently and startJob can drop it again.
// A job made by exportJob or deletionJob goes to startJob, and endJob must follow only after a
// start that returned true, since it uses the running job unchecked.
RecordFile::RecordFile(const QString &path, records::StatfsFunction statfsFunction)
    : m_path(path), m_statfs(statfsFunction)
{
}

RecordFile::~RecordFile() = default;

records::RecordStore &RecordFile::open()
{
    // When the constructor throws, m_store stays null and the next call tries again.
    if (!m_store)
        m_store = std::make_unique<records::RecordStore>(m_path, WindowBusyTimeoutMs, m_statfs);
    return *m_store;
}

void RecordFile::close() { m_store.reset(); }

std::unique_ptr<records::RecordStore> RecordFile::openPatiently()
{
    // The new connection belongs to the caller; the window has none until open is called.
    m_store.reset();
    return std::make_unique<records::RecordStore>(m_path, records::RecordStore::DefaultBusyTimeoutMs, m_statfs);
}

BackgroundJob *RecordFile::exportJob(QWidget *window, std::shared_ptr<records::CsvExport> csv,
                                     std::optional<qint64> childId) const
{
    // The job's function runs on another thread, so it gets copies of the path and the function
    // pointer and never touches this object. The shared pointer keeps the export alive as long as
    // the job needs it.
    return new BackgroundJob(window, QStringLiteral("CSV を ほぞん して います…"), true,
                             [store = m_path, childId, csv, statfs = m_statfs](const records::Progress &progress) {
                                 records::RecordStore reader(store, records::RecordStore::DefaultBusyTimeoutMs, statfs);
                                 return csv->write(reader, childId, progress).value_or(QString());
                             });
}

// Years of drills take a while to delete.
BackgroundJob *RecordFile::deletionJob(QWidget *window, qint64 childId) const
{
    // 60 seconds, against the 50 milliseconds the window itself waits.
    constexpr int DeleteBusyTimeoutMs = 60'000; // the window's own writes may hold the file a moment
    return new BackgroundJob(window, QStringLiteral("きろくを けして います…"), false,
                             [path = m_path, id = childId, statfs = m_statfs](const records::Progress &progress) {
                                 records::RecordStore(path, DeleteBusyTimeoutMs, statfs).deleteChild(id, progress);
                                 return QString();
                             });
}

bool RecordFile::startJob(BackgroundJob *job)
{
    // The caller must not use the job after false is returned.
    if (m_job) {
        delete job;
        return false;
    }
    m_job = job;
    // The connection is given up before the job starts, or the job would find the file locked by
    // its own window.
    if (m_store && m_store->networkFileSystem()) {
        m_store.reset();
        m_lent = true;
    }
    m_job->start();
    return true;
}

bool RecordFile::endJob()
{
    // Deleted from the event loop rather than at once, so the job can be ended from a handler of
    // its own signal.
    m_job->deleteLater();
    m_job = nullptr;
    const bool cameBack = m_lent;
    m_lent = false;
    return cameBack;
}
