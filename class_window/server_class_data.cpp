// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/server_class_data.h"

#include "records/class_store.h"

#include <algorithm>

using namespace class_records;

ServerClassData::ServerClassData(QString connection) : m_connection(std::move(connection)) {}

ServerClassData::~ServerClassData() = default;

template <typename Work>
auto ServerClassData::withStore(Work &&work)
{
    try {
        if (!m_store)
            m_store = std::make_unique<records::ClassStore>(m_connection);
        return work(*m_store);
    } catch (const records::StoreError &error) {
        // A connection that failed once is not trusted again: the next call connects afresh.
        m_store.reset();
        throw ClassUnavailable(error.summary(), error.detail().simplified());
    }
}

QList<Pupil> ServerClassData::roster()
{
    return withStore([](records::ClassStore &store) {
        QList<Pupil> pupils;
        for (const records::Child &child : store.children())
            if (child.number)
                pupils << Pupil{*child.number, child.name};
        std::sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
        return pupils;
    });
}

QSet<int> ServerClassData::playingNow()
{
    return withStore([](records::ClassStore &store) {
        const QList<qint64> playing = store.childrenPlaying();
        QSet<int> numbers;
        for (const records::Child &child : store.children())
            if (child.number && playing.contains(child.id))
                numbers.insert(*child.number);
        return numbers;
    });
}

QList<ClassDrill> ServerClassData::drills(QDate first, QDate last)
{
    // A class's drills fit in memory: read whole in one view, then picked out by day.
    const records::ClassSnapshot snapshot = withStore([](records::ClassStore &store) { return store.snapshot(); });
    QList<ClassDrill> found;
    for (const records::Child &child : snapshot.children) {
        if (!child.number)
            continue;
        for (const records::StoredDrill &stored : snapshot.drills.value(child.id)) {
            const ClassDrill drill{*child.number, stored.result, stored.result.paper};
            if (const QDate day = localDay(drill); day >= first && day <= last)
                found << drill;
        }
    }
    return found;
}

records::RosterPlan ServerClassData::importRoster(const QList<Pupil> &pupils, bool renames)
{
    QList<records::RosterEntry> roster;
    for (const Pupil &pupil : pupils)
        roster.append({pupil.number, pupil.name});
    return withStore([&](records::ClassStore &store) { return store.importRoster(roster, renames); });
}

void ServerClassData::startForEveryone(Mode mode, std::optional<quint32> sheet)
{
    withStore([&](records::ClassStore &store) {
        store.startForEveryone(mode.operation, mode.level,
                               sheet ? std::optional<std::uint32_t>(*sheet) : std::nullopt);
    });
}
