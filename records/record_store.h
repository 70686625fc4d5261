// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Each child's drills in one SQLite file (Qt SQL): the children, one row per finished drill and
// the facts missed in it. The file is in WAL mode with full sync, so a killed program loses no
// finished drill, and a busy timeout lets two Pelmora windows write to it in turn. Every failure
// is a StoreError; the file is never deleted, emptied or replaced because of one.
// An existing file is read, and nothing else, until it is known to be ours: marked with our
// application id, or (made before the mark) holding exactly our tables. Any other file is left as
// it is. Child ids are never used twice, so a drill meant for a deleted child cannot reach another.

#include "records/drill_queries.h"
#include "records/network_file_system.h"
#include "records/store.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariantList>

#include <optional>

class QSqlError;
class QSqlQuery;

namespace records {

class RecordStore : public Store {
public:
    static constexpr int SchemaVersion = 3;
    static constexpr qint32 ApplicationId = 0x504C4D52; // "PLMR", in the header of every record file
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // ~/.local/share/pelmora/records.sqlite, or wherever the desktop keeps application data.
    static QString defaultPath();

    // Opens the file, creating it and its folder when missing, and brings an older schema up to date.
    // On a network file system (asked of statfs, or of the function given) the file is kept in a
    // rollback journal, locked for as long as it is open: see prepare().
    explicit RecordStore(const QString &path, int busyTimeoutMs = DefaultBusyTimeoutMs,
                         StatfsFunction statfsFunction = nullptr);
    ~RecordStore() override;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The kind of network file system the file is on ("NFS", ...), or nothing for a local disk.
    std::optional<QString> networkFileSystem() const { return m_network; }

    QList<Child> children() override;                 // in the order they were added
    qint64 addChild(const QString &name) override;    // the id of the child of that name, added if new
    std::optional<qint64> lastUsedChild() override;
    void setLastUsedChild(qint64 childId) override;
    void deleteChild(qint64 childId) override;        // the child and all its drills

    // Files one finished drill in one transaction; the child becomes the last used. Returns its id.
    // A child deleted meanwhile (by another window) throws StoreError::Kind::ChildGone, with
    // nothing written: the drill is the caller's to file again under the child it is told.
    qint64 addDrill(qint64 childId, const DrillResult &drill) override;

    ModeSummary summary(qint64 childId, int operation, int level) override;
    QList<TimePoint> times(qint64 childId, int operation, int level) override; // oldest first
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit) override;
    QList<StoredDrill> history(qint64 childId) override;                       // every drill, oldest first
    QList<NamedDrill> everyonesHistory() override; // every child's drills, by name, each child's oldest first

private:
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    QVariant firstValue(const QString &sql, const QVariantList &values = {}); // first column, first row, or null
    [[noreturn]] void fail(const QSqlError &error) const;
    template <typename Work>
    void inTransaction(Work &&work);
    void open(const QString &options);
    void closeConnection();
    int ownSchemaVersion(); // reads only; throws unless the file is empty or ours
    void prepare(int version);

    QString m_path;
    std::optional<QString> m_network;
    QString m_connectionName;
    QSqlDatabase m_db;
    DrillQueries m_queries;
};

} // namespace records
