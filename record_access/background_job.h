// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A long piece of work on the record file (a CSV export, deleting a child) as the record window
// shows it: a progress dialog over the window, with a cancel where the work may stop, while the
// work runs as a store operation on the file's jobs' thread, so that the window and the drill
// beside it go on meanwhile.

#include "family_store/record_store.h"
#include "store_work/store_operations.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The family's file as its jobs have it: each job opens a connection of its own on the jobs'
// thread (a Qt SQL connection belongs to the thread that made it, and SQLite's WAL lets it read
// beside the window's connection) and closes it before it is answered, so that on a network file
// system, where the one connection open has the file, the file comes back to the window.
struct RecordFile {
    QString path;
    records::StatfsFunction statfs;
};

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    using Operations = store_work::StoreOperations<RecordFile>;
    // Runs on the jobs' thread: touches no widget, reports through progress (which returns false
    // once the job is cancelled) and returns why it failed, or an empty text. An exception it
    // throws ends it as a failure with the exception's text.
    using Work = std::function<QString(RecordFile &file, const records::Progress &progress)>;

    // The dialog says `label`; with `cancellable` it has a button that cancels the job.
    BackgroundJob(QWidget *window, const QString &label, bool cancellable, Work work);
    ~BackgroundJob() override; // cancels the work: its operations wait for it as they go

    void start(Operations &operations);
    void cancel() { m_cancel->cancel(); }
    bool cancelled() const { return m_cancel->cancelled(); }

signals:
    // On the window's thread, once the work has ended, the dialog closed.
    void finished(const QString &failure);

private:
    void showProgress(qint64 done, qint64 total);

    Work m_work;
    QPointer<QProgressDialog> m_dialog; // a child of the window, which may go first
    std::shared_ptr<store_work::Cancel> m_cancel = std::make_shared<store_work::Cancel>();
};
