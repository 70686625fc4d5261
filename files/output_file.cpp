// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/output_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString systemError(int error) { return qt_error_string(error); }

QString nodeName(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("something other than a file");
}

QString leftAlone(const QString &what)
{
    return QStringLiteral("it is %1, not a regular file; it was left as it is").arg(what);
}

// What is under the name: where the file goes, or why it may not.
struct Examined {
    std::optional<QString> refusal;
    QString target;
    bool exists = false; // a regular file is there
};

Examined examine(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return {std::nullopt, path, false}; // missing, or a folder on the way is: opening says which
    if (S_ISLNK(status.st_mode)) {
        if (::stat(name.constData(), &status) != 0)
            return {leftAlone(QStringLiteral("a symbolic link to nothing")), path, false};
        if (!S_ISREG(status.st_mode))
            return {leftAlone(QStringLiteral("a symbolic link to %1").arg(nodeName(status.st_mode))), path, false};
        return {std::nullopt, QFileInfo(path).canonicalFilePath(), true};
    }
    if (!S_ISREG(status.st_mode))
        return {leftAlone(nodeName(status.st_mode)), path, false};
    return {std::nullopt, path, true};
}

QString randomNameBeside(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.%1.%2.tmp")
                                     .arg(info.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

std::optional<QString> notAFile(const QString &path) { return examine(path).refusal; }

OutputFile::OutputFile(QString path) : m_path(std::move(path)) {}

OutputFile::~OutputFile()
{
    m_file.close();
    removeTemporaryName();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<QString> OutputFile::open()
{
    const Examined examined = examine(m_path);
    if (examined.refusal)
        return examined.refusal;
    m_target = examined.target;
    // A read-only file is not replaced behind its owner's back, though its folder would allow it.
    if (examined.exists && ::faccessat(AT_FDCWD, QFile::encodeName(m_target).constData(), W_OK, AT_EACCESS) != 0)
        return systemError(errno);

    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    m_descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_unnamed = m_descriptor >= 0;
    if (!m_unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a hidden name beside the target instead.
        for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
            const QString name = randomNameBeside(m_target);
            m_descriptor = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_descriptor >= 0)
                m_temporaryName = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (m_descriptor < 0)
        return systemError(errno);
    struct stat old {};
    if (examined.exists && ::stat(QFile::encodeName(m_target).constData(), &old) == 0)
        ::fchmod(m_descriptor, old.st_mode & 07777);
    if (!m_file.open(m_descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return m_file.errorString();
    return std::nullopt;
}

std::optional<QString> OutputFile::commit()
{
    if (!m_file.isOpen())
        return QStringLiteral("the file is not open");
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return m_file.errorString();
    m_file.close();
    if (::fsync(m_descriptor) != 0)
        return systemError(errno);

    const QByteArray target = QFile::encodeName(m_target);
    // Looked at again: the name may have been taken, or freed, since the file was opened.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat status {};
        int error = 0;
        std::optional<QString> refusal;
        if (::lstat(target.constData(), &status) != 0) {
            if (errno != ENOENT)
                return systemError(errno);
            error = linkUnder(m_target);
            if (error == EEXIST)
                continue; // something took the name meanwhile: look again
        } else if (!S_ISREG(status.st_mode)) {
            return leftAlone(nodeName(status.st_mode));
        } else {
            error = replaceRegularFile(refusal);
            if (error == ENOENT)
                continue; // the file went meanwhile
        }
        if (refusal)
            return refusal;
        if (error != 0)
            return systemError(error);
        return std::nullopt;
    }
    return QStringLiteral("the name kept changing while the file was written");
}

// Gives the file the name where nothing is, never replacing what may have come meanwhile (EEXIST).
// Returns 0 or the system's error number.
int OutputFile::linkUnder(const QString &name)
{
    const QByteArray to = QFile::encodeName(name);
    if (m_unnamed) {
        const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(m_descriptor);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        m_unnamed = false;
        return 0;
    }
    const QByteArray from = QFile::encodeName(m_temporaryName);
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) // not on this file system: checked just before
        result = ::rename(from.constData(), to.constData());
    if (result != 0)
        return errno;
    m_temporaryName.clear();
    return 0;
}

// Exchanges the new file with the regular file under the name and then removes the old one; when
// the name turns out to hold something else by then, exchanges them back and says so in
// `refusal`. Returns 0 or the system's error number (ENOENT: the name was freed meanwhile).
int OutputFile::replaceRegularFile(std::optional<QString> &refusal)
{
    while (m_unnamed) {
        const QString name = randomNameBeside(m_target);
        const int error = linkUnder(name);
        if (error == 0)
            m_temporaryName = name;
        else if (error != EEXIST)
            return error;
    }
    const QByteArray temporary = QFile::encodeName(m_temporaryName);
    const QByteArray target = QFile::encodeName(m_target);
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        // No exchange on this file system: the name was a regular file a moment ago.
        if (::rename(temporary.constData(), target.constData()) != 0)
            return errno;
        m_temporaryName.clear();
        return 0;
    }
    struct stat old {};
    if (::lstat(temporary.constData(), &old) == 0 && !S_ISREG(old.st_mode)) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
            refusal = QStringLiteral("it became %1 while the file was written, and that is now named '%2'")
                          .arg(nodeName(old.st_mode), m_temporaryName);
            m_temporaryName.clear(); // not ours to remove
            return 0;
        }
        refusal = leftAlone(nodeName(old.st_mode));
    }
    removeTemporaryName(); // the old file, or the new one when it was refused
    return 0;
}

void OutputFile::removeTemporaryName()
{
    if (!m_temporaryName.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryName).constData());
    m_temporaryName.clear();
}

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    OutputFile file(path);
    if (const auto failure = file.open())
        return failure;
    if (file.device().write(bytes) != bytes.size())
        return file.device().errorString();
    return file.commit();
}

} // namespace files
