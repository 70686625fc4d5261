// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_access/background_job.h"
#include "store_texts/store_error_texts.h"

#include <QProgressDialog>

#include <algorithm>

namespace {

constexpr int Steps = 1000; // the bar counts in thousandths, whatever the number of rows

// Rethrowing is the only way to get at the type inside an exception_ptr. The pointer must not be
// null, so the caller tests it first.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const records::StoreError &error) {
        return store_texts::message(error);
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

BackgroundJob::BackgroundJob(QWidget *window, const QString &label, bool cancellable, Work work)
    : QObject(window), m_work(std::move(work))
{
    m_dialog = new QProgressDialog(label, cancellable ? QStringLiteral("やめる") : QString(), 0, Steps, window);
    m_dialog->setObjectName(QStringLiteral("progress"));
    m_dialog->setWindowTitle(window->windowTitle());
    // Over the record window, which stays usable, as the drill window does.
    m_dialog->setWindowModality(Qt::NonModal);
    // With auto-reset and auto-close on, reaching 1000 would reset and hide the dialog while the
    // job may still have work to finish; the answer in start() hides it instead.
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
    // The QPointer is null if the window has already deleted the dialog, and deleting null does
    // nothing.
    delete m_dialog;
}

// Moves m_work into the operation, so a job can be started only once.
void BackgroundJob::start(Operations &operations)
{
    m_dialog->setValue(0);
    m_dialog->show();
    auto told = std::make_shared<QString>(); // written on the jobs' thread before the answer
    operations.runWithProgress(
        [work = std::move(m_work), told](RecordFile &file, const records::Progress &progress) {
            *told = work(file, progress);
        },
        this, {[this](qint64 done, qint64 total) { showProgress(done, total); }, m_cancel},
        [this, told](std::exception_ptr failure) {
            if (m_dialog)
                m_dialog->hide();
            // An exception takes precedence over the text the work returned; an empty text means
            // that it did not fail.
            emit finished(failure ? failureText(failure) : *told);
        });
}

void BackgroundJob::showProgress(qint64 done, qint64 total)
{
    // Multiplies before dividing, as done / total in integers would stay 0 until the end: 250 of
    // 2000 gives 125. A total of 0 leaves the bar at 0.
    if (m_dialog)
        m_dialog->setValue(total > 0 ? int(std::clamp<qint64>(done * Steps / total, 0, Steps)) : 0);
}
