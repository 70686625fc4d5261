// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's help viewer: shows a help file (HTML) at its contents in a window of its own,
// apart from the drill window, which stays usable. It looks for a bare file name in the current
// directory first, then in the program's data directory. A missing file is the viewer's affair:
// it says so in its own window and the program is not told.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QTextBrowser>

// The program's help page, asked for by bare name.
inline const QString HelpFile = QStringLiteral("PELMORA.HLP");

class HelpViewer : public QObject {
    Q_OBJECT
public:
    explicit HelpViewer(QObject *parent = nullptr);
    ~HelpViewer() override; // closes the help window: the program no longer needs it

    // Opens (or brings back) the help window at the contents of the named file.
    void showContents(const QString &fileName);

    // Where a bare name is looked for, in order.
    static QStringList searchDirectories();
    // The help window, once shown; for tests.
    QTextBrowser *window() const { return m_window; }

private:
    QPointer<QTextBrowser> m_window;
};
