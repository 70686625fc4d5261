// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's class on its PostgreSQL server: the ClassData of the teacher's window over a
// ClassStore, on the thread that calls it (the window's own operations' thread; the windowless
// commands' main thread; a connection gives up after ClassStore::ConnectTimeoutS). It connects when first asked, and after a failure connects afresh
// at the next call, so that the window recovers by itself when the server is back. The store's
// failures come out as ClassUnavailable, without the connection string.
// The roster is the class's children that have a 出席番号; children without one are left out.
// The days last asked for are held: asked for again, only the drills filed since are read.

#include "class_records/class_data.h"
#include "class_records/class_store_view.h"

#include <memory>

namespace records {
class ClassStore;
}

class ServerClassData : public class_records::ClassData {
public:
    explicit ServerClassData(QString connection);
    ~ServerClassData() override;

    QList<class_records::Pupil> roster() override;
    QSet<int> playingNow() override;
    QList<class_records::ClassDrill> drills(QDate first, QDate last) override;
    void forEachDrill(QDate first, QDate last, std::optional<int> number,
                      const std::function<bool(const class_records::ClassDrill &)> &take) override;
    records::RosterPlan importRoster(const QList<class_records::Pupil> &pupils, bool renames,
                                     const std::optional<records::RosterPlan> &shown) override;
    void startForEveryone(class_records::Mode mode, std::optional<quint32> sheet) override;

private:
    template <typename Work>
    auto withStore(Work &&work);

    QString m_connection;
    std::unique_ptr<records::ClassStore> m_store; // none until first asked, and after a failure
    class_records::HeldDays m_held;                // read whole again after a failure
};
