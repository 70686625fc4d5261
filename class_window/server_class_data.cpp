// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/server_class_data.h"

#include "class_records/class_store_view.h"
#include "class_store/class_store.h"
#include "store_texts/store_error_texts.h"

using namespace class_records;

// Answers the window's requests for the class from a ClassStore, turning its records into the
// window's types and back. Each request is a function run by withStore, which opens the store when
// there is none and drops it on a StoreError. Constructing the object only keeps the connection
// text.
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
        m_held.forget(); // what was filed meanwhile may lie anywhere: read whole on reconnect
        throw ClassUnavailable(store_texts::summary(error), error.detail().simplified());
    }
}

QList<Pupil> ServerClassData::roster()
{
    return withStore([](records::ClassStore &store) { return rosterOf(store.children()); });
}

QSet<int> ServerClassData::playingNow()
{
    return withStore([](records::ClassStore &store) {
        const QList<qint64> playing = store.childrenPlaying();
        return playingNumbers(store.children(), playing);
    });
}

QList<ClassDrill> ServerClassData::drills(QDate first, QDate last)
{
    // The drills of those days only, not the class's whole past; then only those filed since.
    return withStore([&](records::ClassStore &store) { return m_held.drills(store, first, last); });
}

void ServerClassData::forEachDrill(QDate first, QDate last, std::optional<int> number,
                                   const std::function<bool(const ClassDrill &)> &take)
{
    withStore([&](records::ClassStore &store) { forEachDrillOfDays(store, first, last, number, take); });
}

records::RosterPlan ServerClassData::importRoster(const QList<Pupil> &pupils, bool renames,
                                                  const std::optional<records::RosterPlan> &shown)
{
    QList<records::RosterEntry> roster;
    for (const Pupil &pupil : pupils)
        roster.append({pupil.number, pupil.name});
    return withStore([&](records::ClassStore &store) { return store.importRoster(roster, renames, shown); });
}

void ServerClassData::startForEveryone(Mode mode, std::optional<quint32> sheet)
{
    withStore([&](records::ClassStore &store) {
        // Tested for presence, not value: sheet 0 is passed on as 0, and only an empty optional
        // becomes nullopt.
        store.startForEveryone(mode.operation, mode.level,
                               sheet ? std::optional<std::uint32_t>(*sheet) : std::nullopt);
    });
}
