// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The help window: an HTML page with its pictures, and the pages it links to, all from the help
// file's own folder. Only regular files there are read, each up to a limit; web links go to the
// desktop's browser, and every other link is ignored. Alt+Left goes back.

#include <QTextBrowser>

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr qint64 PageLimit = 4 * 1024 * 1024;
    static constexpr qint64 ResourceLimit = 1 * 1024 * 1024; // a picture or a style sheet

    explicit HelpBrowser(QWidget *parent = nullptr);

    // Shows the page at path (absolute) from its start, or a page saying that it cannot be shown.
    void showContents(const QString &path);

    // What the page may load: a regular file in the help folder; else an empty text or a blank
    // picture.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void followLink(const QUrl &link);
    // The file a link or resource names, when it is in the help folder; else empty.
    QString pathInHelpFolder(const QUrl &url) const;

    QString m_folder; // canonical path of the shown help file's folder
};
