// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_output.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace sheets {

namespace {

// The path with its folder's links resolved, for a file that may not exist yet.
QString resolvedPath(const QString &name)
{
    const QFileInfo info(name);
    // canonicalFilePath() is empty for a folder that does not exist; the absolute path then stands
    // in for it. The file's own link is not followed here.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // cleanPath also takes out the doubled slash that a file directly under "/" would get.
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

} // namespace

SheetOutput::SheetOutput(QString name) : m_name(std::move(name)) {}

bool SheetOutput::sameFile(const QString &first, const QString &second)
{
    if (isStandardOutput(first) || isStandardOutput(second))
        return false;
    if (resolvedPath(first) == resolvedPath(second))
        return true;
    // Different paths can still lead to one existing file through links. Device and inode together
    // identify it; if either name cannot be looked up, the two count as different.
    struct stat one {}, other {};
    return ::stat(QFile::encodeName(first).constData(), &one) == 0
        && ::stat(QFile::encodeName(second).constData(), &other) == 0 && one.st_dev == other.st_dev
        && one.st_ino == other.st_ino;
}

std::optional<QString> SheetOutput::open()
{
    // For standard output m_file stays empty, and device() and commit() choose their way by that.
    // So open() has to come before both.
    if (isStandardOutput(m_name)) {
        m_buffer.open(QIODevice::WriteOnly);
        return std::nullopt;
    }
    m_file = std::make_unique<files::OutputFile>(m_name);
    return m_file->open();
}

QIODevice &SheetOutput::device() { return m_file ? m_file->device() : static_cast<QIODevice &>(m_buffer); }

std::optional<QString> SheetOutput::commit()
{
    if (m_file)
        return m_file->commit();
    // A short write counts as a failure. The flush brings out errors while they can still be
    // returned, and DontCloseHandle leaves the process's standard output open.
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        || out.write(m_buffer.data()) != m_buffer.size() || !out.flush())
        return out.errorString();
    return std::nullopt;
}

QString SheetOutput::described() const
{
    return isStandardOutput(m_name) ? QStringLiteral("to standard output") : QStringLiteral("'%1'").arg(m_name);
}

} // namespace sheets
