// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/outbox.h"

#include "files/output_file.h"
#include "records/network_file_system.h"
#include "records/record_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace records {

namespace {

// A new name in a folder is on the disk only once the folder is synced too.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over silently: the sync is best effort, and put
    // still reports success.
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

// The folder's name is the first 16 hex digits (8 bytes) of the SHA-256 of the database text. The
// same text leads to the same folder at every start; one that differs only in case leads to
// another.
QString Outbox::defaultFolder(const QString &classDatabase, StatfsFunction statfsFunction)
{
    // One folder per database: a child's id means something on its own server only.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(classDatabase.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString dataFolder = QFileInfo(RecordStore::defaultPath()).absolutePath();
    if (!networkFileSystem(dataFolder, statfsFunction))
        return dataFolder + QStringLiteral("/outbox/") + name;
    // The user id keeps the folders of several users apart in the shared /var/tmp.
    return QStringLiteral("/var/tmp/pelmora-%1/outbox/%2").arg(::getuid()).arg(name);
}

QString Outbox::pathOf(const QUuid &id, const char *suffix) const
{
    return m_folder + u'/' + id.toString(QUuid::WithoutBraces) + QLatin1String(suffix);
}

QString Outbox::put(const OutgoingDrill &drill) const
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("%1: cannot be made").arg(m_folder);
    // mkpath also succeeds for a folder that is already there, so the owner-only mode is set again
    // at each put.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonObject object = toJson(drill.pending);
    // waiting compares this value with the file's name, so both must be written in the same form,
    // without braces.
    object.insert(QStringLiteral("uuid"), drill.id.toString(QUuid::WithoutBraces));
    if (const auto failure = files::writeWholeFile(pathOf(drill.id), QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return *failure;
    syncFolder(m_folder);
    return {};
}

QList<OutgoingDrill> Outbox::waiting() const
{
    QList<OutgoingDrill> drills;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (files::notAFile(file.fileName()) || !file.open(QIODevice::ReadOnly))
            continue;
        // Text that is not JSON gives a null document, whose object is empty: the id is then null
        // and the file is skipped.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QUuid id = QUuid::fromString(document.object().value(QStringLiteral("uuid")).toString());
        const std::optional<PendingDrill> pending = document.isObject() ? fromJson(document.object()) : std::nullopt;
        // Named by its own UUID, or it is not one of ours.
        if (pending && !id.isNull() && name == id.toString(QUuid::WithoutBraces) + QStringLiteral(".json"))
            drills.append({id, *pending});
    }
    // entryList gives the files by name, which is a UUID and says nothing of age. Drills finished
    // at the same instant keep that name order.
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
    // The new suffix no longer matches *.json, so waiting passes the file over while its content
    // stays.
    QFile::rename(pathOf(id), pathOf(id, ".gone"));
    syncFolder(m_folder);
}

} // namespace records
