// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/help_viewer.h"

#include "ui/media_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

namespace {

// Shows help files in a single browser window, made on first use and reused afterwards.
// showContents resolves the name through findHelpFile, which tries the search directories in
// order, then fills the window with the file or, if it cannot be found or opened, with the page
// from missingFilePage.
QString findHelpFile(const QString &fileName)
{
    if (QFileInfo(fileName).isAbsolute())
        return QFileInfo(fileName).isFile() ? fileName : QString();
    for (const QString &directory : HelpViewer::searchDirectories()) {
        const QFileInfo candidate(QDir(directory), fileName);
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return {};
}

QString missingFilePage(const QString &fileName)
{
    // Escaped because the text is set as HTML: a "<" or "&" in the name would be read as markup.
    return QStringLiteral("<h2>ﾍﾙﾌﾟ</h2><p>ヘルプファイル %1 がみつかりません。</p>").arg(fileName.toHtmlEscaped());
}

} // namespace

HelpViewer::HelpViewer(QObject *parent) : QObject(parent) {}

// The window has no parent, so it is deleted here; a null pointer is harmless.
HelpViewer::~HelpViewer() { delete m_window; }

QStringList HelpViewer::searchDirectories()
{
    return {QDir::currentPath(), installedDataFolder(), QCoreApplication::applicationDirPath()};
}

void HelpViewer::showContents(const QString &fileName)
{
    if (!m_window) {
        m_window = new QTextBrowser;
        m_window->setAttribute(Qt::WA_QuitOnClose, false); // only the drill window ends the program
        m_window->setOpenExternalLinks(false);
        m_window->resize(520, 600);
    }
    m_window->setWindowTitle(QStringLiteral("Pelmora ﾍﾙﾌﾟ"));

    const QString path = findHelpFile(fileName);
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // Lets relative links and images in the page resolve against the help file's own folder.
        m_window->setSearchPaths({QFileInfo(path).absolutePath()});
        m_window->setHtml(QString::fromUtf8(file.readAll()));
    } else {
        m_window->setHtml(missingFilePage(fileName));
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
