// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Why the record file, or the class's server, could not be used: the kind of failure, the file or
// server, and the database's own words. The file itself is never touched because of an error: it
// is named and left as it is. The words for the person at the computer are not the store's: they
// are made in store_texts/, which a program links to show them.

#include <QString>

#include <exception>

namespace records {

class StoreError : public std::exception {
public:
    enum class Kind {
        Corrupt,
        Busy,
        NewerSchema,
        ReadOnly,       // the file itself
        DiskFull,
        Unavailable,
        ReadOnlyFolder, // its folder, where SQLite keeps its journal too
        NotAFile,       // something else than a file (a device, a FIFO, a folder) under the file's name
        Foreign,        // a database at the records path that is not a Pelmora record file
        ChildGone,      // a drill for a child deleted meanwhile (in another window): nothing was written
        NoServer,       // the class's database server cannot be reached or refuses the login
        NotPermitted,   // the class's database does not let this login make the change
        NoClassSchema,  // the class's database has no Pelmora tables, or older ones
        Refused,        // the class's database refuses a drill or setting that none can be: nothing was written
        ChangedMeanwhile, // another login changed the class's names at the same moment: nothing was done
    };

    StoreError(Kind kind, QString path, QString detail);
    // A drill could not be filed because its child is no longer in the file. The drill is the
    // caller's to keep and to file again under the child the person at the computer chooses.
    static StoreError childGone(QString path, qint64 childId);

    Kind kind() const { return m_kind; }
    qint64 goneChildId() const { return m_goneChildId; } // the child's id for ChildGone, else 0
    const QString &path() const { return m_path; } // the file, or the server as it may be shown
    const QString &detail() const { return m_detail; }
    // A technical line in English, for logs: the kind, the file or server, the detail.
    const char *what() const noexcept override { return m_what.constData(); }
    static const char *kindName(Kind kind);

private:
    Kind m_kind;
    qint64 m_goneChildId = 0;
    QString m_path;
    QString m_detail; // the database's own words, for a bug report
    QByteArray m_what;
};

} // namespace records
