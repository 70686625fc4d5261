// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A child deleted with all its drills: a class's at once here (its session deletes on the server,
// away from the window's thread), the family file's on a background job, for years of drills take
// a while. Meanwhile the child is no longer listed, and a drill finished for another child waits
// until the file takes it.

#include <QObject>

class BackgroundJob;
class ChildPicker;
class QWidget;
class StoreAccess;
namespace records { class RecordBook; }

class ChildDeletion : public QObject {
    Q_OBJECT
public:
    ChildDeletion(QWidget &window, StoreAccess &access, records::RecordBook &book, ChildPicker &picker);

    // The file's job, not started yet, whose end jobEnding and then ended tell; none for a
    // class's, deleted already (or not, and said why).
    BackgroundJob *erase(qint64 child);

signals:
    void erased();    // the child is off the list
    void jobEnding(); // the job is over: the file comes back
    void said(const QString &text, bool problem);
    void ended();     // the names listed anew

private:
    void jobEnded(const QString &failure);

    QWidget &m_window;
    StoreAccess &m_access;
    records::RecordBook &m_book;
    ChildPicker &m_picker;
};
