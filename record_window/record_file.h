// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The family's record file as the record window uses it: the window's own connection, opened on
// first use, and the long jobs on it (a CSV export, deleting a child), one at a time, each on a
// thread of its own with its own connection. A file on a network file system is locked by the one
// connection that has it open: while a job runs, the job's connection has it, and the window none.

#include "records/record_store.h"

#include <QString>

#include <memory>
#include <optional>

class BackgroundJob;
class QWidget;
namespace records { class CsvExport; }

class RecordFile {
public:
    // The window waits no longer than this for a file another program has locked.
    static constexpr int WindowBusyTimeoutMs = 50;

    RecordFile(const QString &path, records::StatfsFunction statfsFunction);
    ~RecordFile();

    const QString &path() const { return m_path; }
    // The window's connection: null until opened, after a failure was let go, or while lent.
    records::RecordStore *store() const { return m_store.get(); }
    records::RecordStore &open(); // throws StoreError
    void close();
    // Once more, waiting as long as any writer would; the window's connection is closed first.
    std::unique_ptr<records::RecordStore> openPatiently();

    // Jobs over `window` (not started yet): the child's drills (everyone's without a child) written
    // to `csv`, and the child deleted.
    BackgroundJob *exportJob(QWidget *window, std::shared_ptr<records::CsvExport> csv, std::optional<qint64> childId) const;
    BackgroundJob *deletionJob(QWidget *window, qint64 childId) const;
    // Starts the job unless one runs (then it is deleted, and false returned).
    bool startJob(BackgroundJob *job);
    // The job's end: true when the file comes back to the window from the job.
    bool endJob();
    bool busy() const { return m_job != nullptr; }
    bool lent() const { return m_lent; }

private:
    QString m_path;
    records::StatfsFunction m_statfs = nullptr;
    std::unique_ptr<records::RecordStore> m_store;
    BackgroundJob *m_job = nullptr; // the export or deletion running, if any
    bool m_lent = false;
};
