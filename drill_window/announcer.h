// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Something a screen reader says out loud when it happens, wherever the focus is: a verdict, the
// end of a drill. The announcer is no widget and draws nothing; it lives only in the
// accessibility tree, as a notification that is "shown" anew with every message.

#include <QObject>
#include <QString>

class QAccessibleInterface;
class QWidget;

class Announcer : public QObject {
    Q_OBJECT
public:
    // A child of the window; the window's accessible lists it (see windowAccessible).
    explicit Announcer(QWidget *window);

    // Names the notification after the text and raises the events that make it spoken.
    void announce(const QString &text);
    // The last text announced.
    QString text() const { return m_text; }

    // An accessible for a top-level widget: role Window, named by the window's title, and with
    // the window's announcer, once it has one, as its last child.
    static QAccessibleInterface *windowAccessible(QWidget *window);

private:
    QString m_text;
};
