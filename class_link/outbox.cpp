// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_link/outbox.h"

#include "files/output_file.h"
#include "family_store/network_file_system.h"
#include "family_store/record_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {

namespace {

// A new name in a folder is on the disk only once the folder is synced too.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// A folder above the outbox: this user's or root's, and not open to every user for writing unless
// it is sticky (as /var/tmp is), where nobody may rename or remove another's entries. A folder
// its group may write is taken as the user's own: with a group per user, that is every home's.
QString unsafeAncestor(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return QStringLiteral("%1: %2").arg(QFile::decodeName(path), qt_error_string(errno));
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(QFile::decodeName(path)).arg(status.st_uid);
    if ((status.st_mode & S_IWOTH) && !(status.st_mode & S_ISVTX))
        return QStringLiteral("%1 can be changed by other users (mode %2)")
            .arg(QFile::decodeName(path)).arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

QString Outbox::unsafeBecause(bool make) const
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath()));
    // Each folder on the way, from the top: made by us where it is missing, with no rights for others.
    for (qsizetype slash = folder.indexOf('/', 1); ; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray path = slash < 0 ? folder : folder.left(slash);
        if (make && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("%1: %2").arg(QFile::decodeName(path), qt_error_string(errno));
        if (slash < 0)
            break;
        if (const QString unsafe = unsafeAncestor(path); !unsafe.isEmpty())
            return unsafe;
    }
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0)
        return QStringLiteral("%1: %2").arg(m_folder, qt_error_string(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder (a link, or something else)").arg(m_folder);
    if (status.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(m_folder).arg(status.st_uid);
    if (status.st_mode & 022) // anyone else could have put a drill there
        return QStringLiteral("%1 can be used by other users (mode %2)")
            .arg(m_folder).arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Ours, and only readable by others (made so by an older version): theirs to read no longer.
    if ((status.st_mode & 077) && ::chmod(folder.constData(), 0700) != 0)
        return QStringLiteral("%1: %2").arg(m_folder, qt_error_string(errno));
    return {};
}

QString Outbox::defaultFolder(const QString &classDatabase, StatfsFunction statfsFunction)
{
    // One folder per database: a child's id means something on its own server only.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(classDatabase.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString dataFolder = QFileInfo(RecordStore::defaultPath()).absolutePath();
    if (!networkFileSystem(dataFolder, statfsFunction))
        return dataFolder + QStringLiteral("/outbox/") + name;
    return QStringLiteral("/var/tmp/pelmora-%1/outbox/%2").arg(::getuid()).arg(name);
}

QString Outbox::pathOf(const QUuid &id, const char *suffix) const
{
    return m_folder + u'/' + id.toString(QUuid::WithoutBraces) + QLatin1String(suffix);
}

QString Outbox::put(const OutgoingDrill &drill) const
{
    if (const QString unsafe = unsafeBecause(true); !unsafe.isEmpty())
        return unsafe;
    QJsonObject object = toJson(drill.pending);
    object.insert(QStringLiteral("uuid"), drill.id.toString(QUuid::WithoutBraces));
    if (const auto failure = files::writeWholeFile(pathOf(drill.id), QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return *failure;
    syncFolder(m_folder);
    return {};
}

QList<OutgoingDrill> Outbox::waiting() const
{
    QList<OutgoingDrill> drills;
    if (!QFileInfo::exists(m_folder) || !unsafeBecause(false).isEmpty())
        return drills;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (files::notAFile(file.fileName()) || !file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QUuid id = QUuid::fromString(document.object().value(QStringLiteral("uuid")).toString());
        const std::optional<PendingDrill> pending = document.isObject() ? fromJson(document.object()) : std::nullopt;
        // Named by its own UUID, or it is not one of ours.
        if (pending && !id.isNull() && name == id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"))
            drills.append({id, *pending});
    }
    std::stable_sort(drills.begin(), drills.end(), [](const OutgoingDrill &a, const OutgoingDrill &b) {
        return a.pending.drill.finishedAt < b.pending.drill.finishedAt;
    });
    return drills;
}

void Outbox::remove(const QUuid &id) const
{
    QFile::remove(pathOf(id));
    syncFolder(m_folder);
}

void Outbox::setAside(const QUuid &id) const
{
    QFile::rename(pathOf(id), pathOf(id, ".gone"));
    syncFolder(m_folder);
}

} // namespace records
