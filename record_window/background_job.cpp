// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/background_job.h"

#include <QProgressDialog>
#include <QThread>

#include <algorithm>

namespace {

constexpr int Steps = 1000; // the bar counts in thousandths, whatever the number of rows

} // namespace

BackgroundJob::BackgroundJob(QWidget *window, const QString &label, bool cancellable, Work work)
    : QObject(window), m_work(std::move(work))
{
    m_dialog = new QProgressDialog(label, cancellable ? QStringLiteral("やめる") : QString(), 0, Steps, window);
    m_dialog->setObjectName(QStringLiteral("progress"));
    m_dialog->setWindowTitle(window->windowTitle());
    // Over the record window, which stays usable, as the drill window does.
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    if (cancellable)
        connect(m_dialog, &QProgressDialog::canceled, this, &BackgroundJob::cancel);
    else
        m_dialog->setCancelButton(nullptr);
}

BackgroundJob::~BackgroundJob()
{
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    delete m_dialog;
}

void BackgroundJob::start()
{
    m_dialog->setValue(0);
    m_dialog->show();
    m_thread = QThread::create([this] { run(); });
    // Queued: the thread's own finished signal comes from the thread, the dialog lives here.
    connect(m_thread, &QThread::finished, this, [this] {
        if (m_dialog)
            m_dialog->hide();
        emit finished(m_failure);
    }, Qt::QueuedConnection);
    m_thread->start();
}

void BackgroundJob::run()
{
    int shown = -1;
    const records::Progress progress = [&](qint64 done, qint64 total) {
        const int step = total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0;
        if (step != shown) { // a few hundred updates at most, however many rows
            shown = step;
            QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
        }
        return !m_cancelled;
    };
    try {
        m_failure = m_work(progress);
    } catch (const records::StoreError &error) {
        m_failure = error.message();
    } catch (const std::exception &error) {
        m_failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        m_failure = QStringLiteral("unknown error");
    }
}

void BackgroundJob::showProgress(qint64 done, qint64 total)
{
    if (m_dialog)
        m_dialog->setValue(total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0);
}
