// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_access/store_access.h"

#include "records/csv_export.h"
#include "store_texts/store_error_texts.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The window waits no longer than this for a file another program has locked.
constexpr int WindowBusyTimeoutMs = 50;

// Files one drill; false when its child was deleted meanwhile.
bool fileDrill(records::Store &store, qint64 child, const records::DrillResult &drill)
{
    try {
        store.addDrill(child, drill);
        return true;
    } catch (const records::StoreError &error) {
        if (error.kind() != records::StoreError::Kind::ChildGone)
            throw;
        return false;
    }
}

} // namespace

StoreAccess::StoreAccess(const QString &path, records::StatfsFunction statfsFunction)
    : m_path(path), m_statfs(statfsFunction)
{
}

StoreAccess::StoreAccess(records::ClassSession *session)
    : m_path(session->outboxFolder() + QStringLiteral("/records")), m_class(session)
{
}

StoreAccess::~StoreAccess()
{
    if (m_job)
        m_job->cancel(); // m_jobs then waits for it to stop
}

records::Store *StoreAccess::store()
{
    if (m_class)
        return m_class;
    if (m_lent) {
        emit said(QStringLiteral("きろくの ファイルを つかって います。おわるまで まってください。"), false);
        return nullptr;
    }
    if (!m_store) {
        try {
            m_store = std::make_unique<records::RecordStore>(m_path, WindowBusyTimeoutMs, m_statfs);
            if (const std::optional<QString> network = m_store->networkFileSystem())
                emit said(QStringLiteral("きろくの ファイルは ネットワークの フォルダ (%1) に あります。"
                                         "いちどに ひとつの Pelmora だけが つかえます。").arg(*network), false);
            else
                emit opened();
        } catch (const records::StoreError &error) {
            emit said(store_texts::message(error), true);
        }
    }
    return m_store.get();
}

bool StoreAccess::fileWaiting(records::RecordBook &book, records::Store &store)
{
    return book.fileWaiting([&](qint64 child, const records::DrillResult &drill) { return fileDrill(store, child, drill); });
}

void StoreAccess::lastTryAtQuit(records::RecordBook &book, QWidget *window)
{
    if (!book.hasWaiting())
        return;
    if (m_class)
        return lastClassTryAtQuit(book, window);
    // Once more, waiting as long as any writer would.
    m_store.reset();
    try {
        records::RecordStore store(m_path, records::RecordStore::DefaultBusyTimeoutMs, m_statfs);
        fileWaiting(book, store);
    } catch (const records::StoreError &) {
    }
    if (book.hasWaiting())
        QMessageBox::information(nullptr, window->windowTitle(),
                                 QStringLiteral("かきこめなかった ドリルが あります。つぎに きろくを ひらいた ときに かきこみます。\n%1")
                                     .arg(records::PendingDrills(m_path).path()));
}

// A class's drill waits here only when this computer's own disk did not take it (full, or an
// outbox that is not safe to use): it would be gone with the program, so the child is asked
// first, with the drill named, and can make room and try again.
void StoreAccess::lastClassTryAtQuit(records::RecordBook &book, QWidget *window)
{
    for (;;) {
        QString problem;
        try {
            fileWaiting(book, *m_class);
        } catch (const records::StoreError &error) {
            problem = store_texts::message(error).section(u'\n', 0, 0);
        }
        if (!book.hasWaiting())
            return;
        QStringList drills;
        for (const records::PendingDrill &waiting : book.waiting())
            drills << QStringLiteral("・%1 %2・%3 %4")
                          .arg(waiting.drill.finishedAt.toString(QStringLiteral("M/d H:mm")),
                               records::operationName(waiting.drill.operation), records::levelName(waiting.drill.level),
                               records::durationText(waiting.drill.durationMs));
        QMessageBox box(QMessageBox::Warning, window->windowTitle(),
                        QStringLiteral("この ドリルを きろくできませんでした。このまま おわると きえます。\n%1\n\n"
                                       "ディスクに あきを つくってから「もう いちど」を おしてください。\n%2")
                            .arg(drills.join(u'\n'), problem),
                        QMessageBox::Retry | QMessageBox::Discard);
        box.setObjectName(QStringLiteral("unkeptDrills"));
        box.button(QMessageBox::Retry)->setText(QStringLiteral("もう いちど"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("おわる"));
        box.setDefaultButton(QMessageBox::Retry);
        if (box.exec() != QMessageBox::Retry)
            return;
    }
}

BackgroundJob *StoreAccess::exportJob(QWidget *window, std::shared_ptr<records::CsvExport> csv,
                                     std::optional<qint64> childId) const
{
    if (m_class) // everyone's drills, read from the server on the job's own connection, not held here
        return new BackgroundJob(window, QStringLiteral("CSV を ほぞん して います…"), true,
                                 [connection = m_class->connection(), childId, csv](RecordFile &, // no file in a class
                                                                                    const records::Progress &progress) {
                                     records::ClassStore reader(connection);
                                     return csv->write(reader, childId, progress).value_or(QString());
                                 });
    return new BackgroundJob(window, QStringLiteral("CSV を ほぞん して います…"), true,
                             [childId, csv](RecordFile &file, const records::Progress &progress) {
                                 records::RecordStore reader(file.path, records::RecordStore::DefaultBusyTimeoutMs,
                                                             file.statfs);
                                 return csv->write(reader, childId, progress).value_or(QString());
                             });
}

// Years of drills take a while to delete.
BackgroundJob *StoreAccess::deletionJob(QWidget *window, qint64 childId) const
{
    constexpr int DeleteBusyTimeoutMs = 60'000; // the window's own writes may hold the file a moment
    return new BackgroundJob(window, QStringLiteral("きろくを けして います…"), false,
                             [id = childId](RecordFile &file, const records::Progress &progress) {
                                 records::RecordStore(file.path, DeleteBusyTimeoutMs, file.statfs).deleteChild(id, progress);
                                 return QString();
                             });
}

bool StoreAccess::startJob(BackgroundJob *job)
{
    if (m_job) {
        delete job;
        return false;
    }
    m_job = job;
    if (m_store && m_store->networkFileSystem()) {
        m_store.reset();
        m_lent = true;
    }
    if (!m_jobs)
        m_jobs = std::make_unique<store_work::ThreadedStoreOperations<RecordFile>>(
            [file = RecordFile{m_path, m_statfs}] { return std::make_unique<RecordFile>(file); },
            QStringLiteral("record file jobs"));
    m_job->start(*m_jobs);
    return true;
}

bool StoreAccess::endJob()
{
    m_job->deleteLater();
    m_job = nullptr;
    const bool cameBack = m_lent;
    m_lent = false;
    return cameBack;
}
