// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A long piece of work on the record file (a CSV export, deleting a child) on a thread of its own,
// with a progress dialog over the record window, so that the window and the drill beside it go on
// meanwhile. The work opens a RecordStore of its own: a Qt SQL connection belongs to the thread
// that made it, and SQLite's WAL lets it read beside the window's connection.

#include "family_store/record_store.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QProgressDialog;
class QThread;
class QWidget;

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // Runs on the job's thread: touches no widget, reports through progress (which returns false
    // once the job is cancelled) and returns why it failed, or an empty text. An exception it
    // throws ends it as a failure with the exception's text; none leaves the thread.
    using Work = std::function<QString(const records::Progress &progress)>;

    // The dialog says `label`; with `cancellable` it has a button that cancels the job.
    BackgroundJob(QWidget *window, const QString &label, bool cancellable, Work work);
    ~BackgroundJob() override; // cancels the work and waits for it to end

    void start();
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

signals:
    // On the window's thread, once the work has ended, the dialog closed.
    void finished(const QString &failure);

private:
    void run(); // on the job's thread
    void showProgress(qint64 done, qint64 total);

    Work m_work;
    QPointer<QProgressDialog> m_dialog; // a child of the window, which may go first
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelled{false};
    QString m_failure; // written by the thread, read once it has ended
};
