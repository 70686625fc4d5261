// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill_window/help_viewer.h"

#include "widgets/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

const QString HelpProgramName = QStringLiteral("pelmora-help");

QString findHelpFile(const QString &fileName)
{
    if (QFileInfo(fileName).isAbsolute())
        return fileName;
    for (const QString &directory : HelpViewer::searchDirectories()) {
        const QFileInfo candidate(QDir(directory), fileName);
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return fileName; // the help window says that it is missing
}

} // namespace

HelpViewer::HelpViewer(QObject *parent) : QObject(parent), m_process(new QProcess(this))
{
    // The help window's messages go where ours go; nothing piles up in an unread pipe.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) // not the user's business, but the installer's
            qWarning("pelmora: cannot start the help program %s", qPrintable(m_program));
    });
}

HelpViewer::~HelpViewer()
{
    // SIGKILL: the help window keeps nothing, and a stopped or stuck process ends by it too.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

QStringList HelpViewer::searchDirectories()
{
    return {QDir::currentPath(), installedDataFolder(), QCoreApplication::applicationDirPath()};
}

QString HelpViewer::defaultProgram()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed = QStringLiteral("../libexec/pelmora/") + HelpProgramName;
    for (const QString &candidate : {HelpProgramName, installed}) {
        const QFileInfo program(programDir, candidate);
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    // Never a pelmora-help from PATH, which may be anyone's: the installed place fails to start.
    return QDir::cleanPath(programDir.absoluteFilePath(installed));
}

void HelpViewer::showContents(const QString &fileName)
{
    const QString path = findHelpFile(fileName);
    if (m_process->state() == QProcess::NotRunning) {
        if (m_program.isEmpty()) // looked for at the first click: most drills never ask for help
            m_program = defaultProgram();
        m_process->start(m_program, {path});
        return;
    }
    // A running help window takes the request on its input; one that is stuck never reads it,
    // and the drill does not wait for it.
    m_process->write(QUrl::toPercentEncoding(path) + '\n');
}
