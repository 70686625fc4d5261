// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Each child's drills in one SQLite file (Qt SQL): the children, one row per finished drill and
// the facts missed in it, and each child's settings. The file is in WAL mode with full sync, so a
// killed program loses no finished drill, and a busy timeout lets two Pelmora windows write to it
// in turn. Every failure is a StoreError; the file is never deleted, emptied or replaced because
// of one.
// An existing file is read, and nothing else, until it is known to be ours: marked with our
// application id, or (made before the mark) holding exactly our tables. Any other file is left as
// it is. Child ids are never used twice, so a drill meant for a deleted child cannot reach another.

#include "family_store/network_file_system.h"
#include "records/store.h"
#include "store_sql/drill_queries.h"
#include "store_sql/sql_connection.h"
#include "store_sql/sql_runner.h"

#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace records {

class RecordStore : public DirectStore {
public:
    static constexpr int SchemaVersion = 4;
    static constexpr qint32 ApplicationId = 0x504C4D52; // "PLMR", in the header of every record file
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // ~/.local/share/pelmora/records.sqlite, or wherever the desktop keeps application data.
    static QString defaultPath();

    // Opens the file, creating it and its folder when missing, and brings an older schema up to date.
    // On a network file system (asked of statfs, or of the function given) the file is kept in a
    // rollback journal, locked for as long as it is open: see prepare().
    explicit RecordStore(const QString &path, int busyTimeoutMs = DefaultBusyTimeoutMs,
                         StatfsFunction statfsFunction = {});
    ~RecordStore() override;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The kind of network file system the file is on ("NFS", ...), or nothing for a local disk.
    std::optional<QString> networkFileSystem() const { return m_network; }

    QList<Child> children() override;                 // in the order they were added
    qint64 addChild(const QString &name) override;    // the id of the child of that name, added if new
    std::optional<qint64> lastUsedChild() override;
    void setLastUsedChild(qint64 childId) override;
    // The child and all its drills, in one transaction, telling how far it has come.
    void deleteChild(qint64 childId, const Progress &progress = {}) override;

    // Files one finished drill in one transaction; the child becomes the last used. Returns its id.
    // A child deleted meanwhile (by another window) throws StoreError::Kind::ChildGone, with
    // nothing written: the drill is the caller's to file again under the child it is told.
    qint64 addDrill(qint64 childId, const DrillResult &drill) override;

    // What the record window reads on every refresh. None of it reads a mode's drills one by one:
    // the count is the file's own (a table kept by triggers), the last drill and each day's best
    // are found by index seeks (one per day with drills, in the index of dailyBestIndexSql; a file
    // whose index was dropped is read the slow way), and the days are remembered until another
    // connection writes to the file (PRAGMA data_version): this one's drills update them.
    ModeSummary summary(qint64 childId, int operation, int level) override;
    QList<DayBest> dailyBests(qint64 childId, int operation, int level) override; // oldest first
    // The facts missed most often in the child's last `recentDrills` drills of the operation (both
    // levels): what the child gets wrong now, and read from those drills only.
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills = 100) override;

    // Every drill of the child, or with no child everyone's (by name, each child's oldest first),
    // handed over one at a time as read, in one read transaction, with their missed facts; until
    // `take` returns false. Returns whether every drill was handed over.
    bool readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take) override;
    qint64 drillCount(std::optional<qint64> childId) override; // the child's drills, or everyone's
    QList<StoredDrill> history(qint64 childId) override;       // every drill, oldest first
    QList<NamedDrill> everyonesHistory() override; // every child's drills, by name, each child's oldest first
    QList<ModeTotals> modeSummaries(qint64 childId) override; // the modes the child has drills in, by operation and level

    ChildSettings childSettings(qint64 childId) override; // the defaults for a child not there
    void setChildSettings(qint64 childId, const ChildSettings &settings) override;
    ModeSetting modeSetting(qint64 childId, int operation, int level) override;
    void setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting) override;

    // The index with which dailyBests finds each day's best drill by seeks instead of reading every
    // drill; a file without it is read the slow way. Made by the schema's migration.
    static QString dailyBestIndexSql();
    // The statements summary, dailyBests and mostMissed run, for a look at their query plans.
    static QStringList refreshStatements(bool withDailyBestIndex);

private:
    template <typename Work>
    void inTransaction(Work &&work);
    void open(const QString &options);
    void openAndPrepare(const QString &busyOption); // reads the file's kind, then readies it
    int ownSchemaVersion(); // reads only; throws unless the file is empty or ours
    void prepare(int version);

    // The figures remembered for one child, operation and level (see summary).
    struct ModeFigures {
        std::optional<QList<DayBest>> days;
    };
    using ModeKey = std::tuple<qint64, int, int>;
    ModeFigures &figures(const ModeKey &mode); // forgets them all first when another connection wrote
    void rememberFiled(qint64 childId, const DrillResult &drill);
    QList<DayBest> readDailyBests(const ModeKey &mode);

    QString m_path;
    std::optional<QString> m_network;
    SqlConnection m_connection;
    SqlRunner m_sql;
    DrillQueries m_queries;
    std::optional<bool> m_hasDailyBestIndex;
    std::map<ModeKey, ModeFigures> m_figures;
    qint64 m_dataVersion = -1;
};

} // namespace records
