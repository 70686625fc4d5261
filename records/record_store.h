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

#include "records/chart_data.h"
#include "records/drill_result.h"
#include "records/store_error.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

class QSqlError;
class QSqlQuery;

namespace records {

struct Child {
    qint64 id = 0;
    QString name;
    bool operator==(const Child &) const = default;
};

struct StoredDrill {
    qint64 id = 0;
    DrillResult result;
};

// A drill with the name of the child who played it, as a CSV lists it.
struct NamedDrill {
    QString childName;
    StoredDrill drill;
};

// What the record window shows of one child, operation and level.
struct ModeSummary {
    int count = 0;
    std::optional<qint64> bestMs;
    std::optional<StoredDrill> last; // the latest drill, with its missed facts
};

// One line of a child's table of every mode played.
struct ModeTotals {
    int operation = 0;
    int level = 0;
    int count = 0;
    qint64 lastMs = 0;
    qint64 bestMs = 0;
    bool operator==(const ModeTotals &) const = default;
};

// What is kept for a child apart from the drills.
struct ChildSettings {
    bool hideTime = false; // the running time is not shown during the drill
};

// What is kept for a child in one operation and level.
struct ModeSetting {
    std::optional<qint64> targetMs;       // めあて
    std::optional<std::uint32_t> sheet;   // the sheet every start draws from; none for the clock's
    bool operator==(const ModeSetting &) const = default;
};

struct FactCount {
    Fact fact;
    int times = 0;
};

// Told how far a long piece of work has come (done of total rows); returns false to stop it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

class RecordStore {
public:
    static constexpr int SchemaVersion = 4;
    static constexpr qint32 ApplicationId = 0x504C4D52; // "PLMR", in the header of every record file
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // ~/.local/share/pelmora/records.sqlite, or wherever the desktop keeps application data.
    static QString defaultPath();

    // Opens the file, creating it and its folder when missing, and brings an older schema up to date.
    explicit RecordStore(const QString &path, int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    QList<Child> children();                 // in the order they were added
    qint64 addChild(const QString &name);    // the id of the child of that name, added if new
    std::optional<qint64> lastUsedChild();
    void setLastUsedChild(qint64 childId);
    // The child and all its drills, in one transaction, telling how far it has come.
    void deleteChild(qint64 childId, const Progress &progress = {});

    // Files one finished drill in one transaction; the child becomes the last used. Returns its id.
    // A child deleted meanwhile (by another window) throws StoreError::Kind::ChildGone, with
    // nothing written: the drill is the caller's to file again under the child it is told.
    qint64 addDrill(qint64 childId, const DrillResult &drill);

    // What the record window reads on every refresh. None of it reads a mode's drills one by one:
    // the count is the file's own (a table kept by triggers), the last drill and each day's best
    // are found by index seeks (one per day with drills, in the index of dailyBestIndexSql; a file
    // whose index was dropped is read the slow way), and the days are remembered until another
    // connection writes to the file (PRAGMA data_version): this one's drills update them.
    ModeSummary summary(qint64 childId, int operation, int level);
    QList<DayBest> dailyBests(qint64 childId, int operation, int level); // oldest first
    // The facts missed most often in the child's last `recentDrills` drills of the operation (both
    // levels): what the child gets wrong now, and read from those drills only.
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills = 100);

    // Every drill of the child, or with no child everyone's (by name, each child's oldest first),
    // handed over one at a time as read, in one read transaction, with their missed facts; until
    // `take` returns false. Returns whether every drill was handed over.
    bool readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take);
    qint64 drillCount(std::optional<qint64> childId); // the child's drills, or everyone's
    QList<StoredDrill> history(qint64 childId);       // every drill, oldest first
    QList<NamedDrill> everyonesHistory(); // every child's drills, by name, each child's oldest first
    QList<ModeTotals> modeSummaries(qint64 childId); // the modes the child has drills in, by operation and level

    ChildSettings childSettings(qint64 childId); // the defaults for a child not there
    void setChildSettings(qint64 childId, const ChildSettings &settings);
    ModeSetting modeSetting(qint64 childId, int operation, int level);
    void setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting);

    // The index with which dailyBests finds each day's best drill by seeks instead of reading every
    // drill; a file without it is read the slow way. Made by the schema's migration.
    static QString dailyBestIndexSql();
    // The statements summary, dailyBests and mostMissed run, for a look at their query plans.
    static QStringList refreshStatements(bool withDailyBestIndex);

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
    // The missed facts of the drills that meet the condition, by drill id, each drill's in cell order.
    QHash<qint64, QList<Fact>> missedFacts(const QString &condition, const QVariantList &values);

    // The figures remembered for one child, operation and level (see summary).
    struct ModeFigures {
        std::optional<QList<DayBest>> days;
    };
    using ModeKey = std::tuple<qint64, int, int>;
    ModeFigures &figures(const ModeKey &mode); // forgets them all first when another connection wrote
    void rememberFiled(qint64 childId, const DrillResult &drill);
    QList<DayBest> readDailyBests(const ModeKey &mode);

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::optional<bool> m_hasDailyBestIndex;
    std::map<ModeKey, ModeFigures> m_figures;
    qint64 m_dataVersion = -1;
};

} // namespace records
