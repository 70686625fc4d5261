// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A child's drills, or everyone's, saved as CSV where the user says: a class's at once (it is
// read already, and in memory), the family's file's on a background job. Written on the job's
// thread, put in place on the window's: a cancel seen there, however late, leaves no file.

#include <QObject>

#include <optional>

class BackgroundJob;
class QWidget;
class StoreAccess;
namespace records { class CsvExport; }

class CsvSaving : public QObject {
    Q_OBJECT
public:
    CsvSaving(QWidget &window, StoreAccess &access);

    // Asks where, then writes the child's drills (everyone's without a child). The file's are
    // written by the job returned, not started yet, whose end jobFinished tells; none otherwise,
    // and none while another job runs.
    BackgroundJob *save(const QString &suggestedName, std::optional<qint64> childId);

signals:
    void said(const QString &text, bool problem); // how a class's went
    void jobFinished(const QString &text, bool problem);

private:
    // Puts a written export in place unless its writing failed; says how it went.
    QString committed(records::CsvExport &csv, const QString &path, QString problem, bool *failed);

    QWidget &m_window;
    StoreAccess &m_access;
};
