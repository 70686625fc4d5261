// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drills the records file has not taken yet, kept on disk beside it, so that none is lost when the
// program ends before the file can take them (locked by another program, a full disk): one JSON
// object a line, the whole file written anew and synced at every change, none when none waits.
// A drill that is nobody's yet (played with no name chosen) waits there too, until it is given.

#include "records/drill_result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace records {

struct PendingDrill {
    std::optional<qint64> childId; // none: nobody's yet, to be given to a child

    DrillResult drill;
};

// One drill as a JSON object, and back (nothing where the object is not one).
QJsonObject toJson(const PendingDrill &pending);
std::optional<PendingDrill> fromJson(const QJsonObject &object);

class PendingDrills {
public:
    // Beside the records file: "records.sqlite.pending".
    explicit PendingDrills(const QString &storePath);

    QString path() const { return m_path; }
    // The drills kept, oldest first; a line that cannot be read is skipped.
    QList<PendingDrill> load() const;
    // Keeps exactly these drills. Returns why it could not, or an empty text.
    QString save(const QList<PendingDrill> &drills) const;

private:
    QString m_path;
};

} // namespace records
