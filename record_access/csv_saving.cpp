// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_access/csv_saving.h"

#include "record_access/background_job.h"
#include "record_access/store_access.h"
#include "records/csv_export.h"
#include "widgets/error_box.h"

#include <QDir>
#include <QFileDialog>

#include <memory>

CsvSaving::CsvSaving(QWidget &window, StoreAccess &access) : QObject(&window), m_window(window), m_access(access) {}

BackgroundJob *CsvSaving::save(const QString &suggestedName, std::optional<qint64> childId)
{
    if (m_access.busy()) // one job at a time
        return nullptr;
    // A name is the child's to choose: a "/" in it must not lead the suggestion into another folder.
    QString fileName = suggestedName;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = QFileDialog::getSaveFileName(&m_window, QStringLiteral("CSV で ほぞん"),
                                                      QDir::home().filePath(fileName), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return nullptr;
    auto csv = std::make_shared<records::CsvExport>(path);
    if (m_access.classSession() && childId) { // the child shown: from what the window shows, drills on their way too
        QString problem;
        if (!m_access.use([&](records::Store &store) { problem = csv->write(store, childId).value_or(QString()); }))
            return nullptr; // the access said why
        bool failed = false;
        const QString text = committed(*csv, path, problem, &failed);
        emit said(text, failed);
        return nullptr;
    }
    BackgroundJob *job = m_access.exportJob(&m_window, csv, childId);
    connect(job, &BackgroundJob::finished, this, [this, job, csv, path](const QString &failure) {
        runHandler(&m_window, [&] {
            if (job->cancelled() || csv->stopped()) {
                emit jobFinished(QStringLiteral("CSV の ほぞんを やめました。"), false);
                return;
            }
            bool failed = false;
            const QString text = committed(*csv, path, failure, &failed);
            emit jobFinished(text, failed);
        });
    });
    return job;
}

QString CsvSaving::committed(records::CsvExport &csv, const QString &path, QString problem, bool *failed)
{
    if (problem.isEmpty())
        problem = csv.commit().value_or(QString());
    *failed = !problem.isEmpty();
    if (problem.isEmpty())
        return QStringLiteral("ほぞんしました: %1").arg(path);
    return QStringLiteral("CSV を ほぞん できませんでした: %1 (%2)").arg(path, problem);
}
