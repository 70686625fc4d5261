// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drills on their way to the class's server, kept on this computer's own disk until the server
// has them: one file per drill, named by the drill's UUID, synced (and its folder with it) before
// the drill is sent, and removed only after the server's COMMIT. A program killed at any moment
// loses none; one killed between the COMMIT and the removal sends it again, which the server
// takes as the drill it has (ON CONFLICT DO NOTHING). A drill whose child the teacher deleted, or
// that the server refuses as no drill can be, is set aside (".gone"), kept, and never sent.

#include "family_store/network_file_system.h"
#include "records/pending_drills.h"

#include <QUuid>

namespace records {

struct OutgoingDrill {
    QUuid id;
    PendingDrill pending;
};

class Outbox {
public:
    // The folder, made (mode 0700) at the first drill. It is used only while it is a real folder
    // (not a link) of this user's with no rights for anyone else, in folders of this user's or
    // root's that not everyone may write (unless sticky, as /var/tmp): another user could
    // otherwise make it first, read the names kept in it and plant drills sent under this
    // user's login.
    explicit Outbox(QString folder) : m_folder(std::move(folder)) {}

    // The folder for a class database's drills: under the user's data folder, or, where that is
    // on a network file system, under /var/tmp (this computer's disk, kept across restarts).
    static QString defaultFolder(const QString &classDatabase, StatfsFunction statfsFunction = nullptr);

    QString folder() const { return m_folder; }
    // Why the folder may not be used, or an empty text; made first (mode 0700) when `make`.
    QString unsafeBecause(bool make) const;
    // Keeps the drill on disk. Returns why it could not, or an empty text.
    QString put(const OutgoingDrill &drill) const;
    // The drills kept, oldest first; a file that cannot be read is left where it is. None from a
    // folder that is not safe to use.
    QList<OutgoingDrill> waiting() const;
    void remove(const QUuid &id) const;
    void setAside(const QUuid &id) const;

private:
    QString pathOf(const QUuid &id, const char *suffix = ".json") const;

    QString m_folder;
};

} // namespace records
