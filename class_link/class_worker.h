// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class's server, spoken to through store operations on a thread of their own with a
// connection of their own (ClassLine): sends the drills in the outbox, oldest first, removing
// each after the server's COMMIT, then reads what this computer shows: the names, the settings
// and the chosen child's drills, never the whole class. A child's drills are read whole when it
// is first chosen; after that only what was filed since, by the drills' ids, at a notice and now
// and then while notices are not heard. A listener on the operations' thread (with a second
// connection) hears of drills, and the chosen child's new drills are read at once (forty
// computers do not each read at every drill of anybody); of changes to the names or settings,
// read at once too; and of the teacher's start for everyone: the newest start is read back and
// handed on once. The worker itself lives on the thread that made it (the window's): it decides
// what to do and when, and never waits for the server; one pass is under way at a time.

#include "class_link/class_line.h"
#include "class_link/outbox.h"
#include "records/class_snapshot.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace records {

// How often the class is read when nothing else asks for it: other computers' drills while the
// server's notices are not heard; a fallback while they are.
struct ClassReadIntervals {
    int deafMs = 5000;
    int listeningMs = 30000;
};

// How soon a pass is tried again while drills wait or the server is away, and the listener's
// (tests give short ones).
struct ClassRetryIntervals {
    int retryMs = 3000;
    ClassListenerIntervals listener;
};

class ClassWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadMs = ClassReadIntervals().deafMs;
    static constexpr int NoticeReadGapMs = 250; // reads for other computers' drills, at most this often
    // Drills are read from this many ids before the newest one read: ids are taken when a drill is
    // filed, so one filed meanwhile on another computer may be seen after a newer one. Filing a
    // drill takes one short statement, in which forty computers file far fewer.
    static constexpr qint64 IdsReadAgain = 1000;

    // The operations' data is the class's line (a threaded one in the program, a direct one to
    // have a pass done when it returns).
    explicit ClassWorker(ClassLineOperations &operations, Outbox outbox, ClassReadIntervals intervals = {},
                         ClassRetryIntervals retry = {});

    // The pass under way ends at its next step, and no other begins; the names' changes asked
    // are still made. A change of the names the server could not take is tried again at each
    // pass while the worker runs.
    void stop() { *m_stopping = true; }
    ~ClassWorker() override;

    // The first pass, and the listener; one pass now (what is shown is read when it is due, or
    // when asked); the teacher's changes.
    void start();
    void pass();
    void passAndRead();
    void addChild(const QString &name);
    void deleteChild(qint64 childId);
    // A child's settings, numbered by the session; written before the drills of each pass, and
    // kept for the next pass while the server is away (not across runs: they are the child's
    // choices, made again at need, unlike a drill).
    void setChildSettings(quint64 number, qint64 childId, const records::ChildSettings &settings);
    void setModeSetting(quint64 number, qint64 childId, int operation, int level, const records::ModeSetting &setting);
    // A drill of this child started on this computer (0: none under way, the drill ended): told
    // to the server at once, and at the next pass while it is away, for the teacher's window.
    void setPlaying(qint64 childId);
    // The child chosen on this computer (0: none), whose drills are read as soon as they are
    // heard of; another child chosen has its drills read at once. May be called before start().
    void chooseChild(qint64 childId);

signals:
    // The server has deleted this child.
    void childDeleted(qint64 childId);
    // The server took this drill of the outbox (or the teacher had deleted its child).
    void sent(const QUuid &id);
    // The server has every setting up to this number.
    void settingsWritten(quint64 number);
    // What was read: every drill sent before it, of the child it read, is in it.
    void readMore(const records::ClassUpdate &update);
    // The teacher started the class: read back from its row, each start once.
    void started(const records::ClassStart &start);
    // At each connection: how far the server's clock is ahead of this computer's (behind: below 0).
    void clockMeasured(qint64 serverAheadMs);
    // The server's notices are heard, or no longer.
    void listeningChanged(bool listening);
    // The server could not be reached, or refused: the store's words on one line, naming no
    // server, and the short line for a screen.
    void failed(const QString &message, const QString &summary);

private:
    struct PassResult;
    void failedWith(const std::exception_ptr &failure);
    void again(int ms);
    void sendAndRead(bool readNow);
    void tookPass(const PassResult &result, const std::exception_ptr &failure);
    int readMs() const;
    void readSoon(); // for a notice: coalesced, NoticeReadGapMs after the last read at the soonest
    void takeNotice(qint64 childId); // 0: the class as a whole
    void takeStart(); // a notice of a start: which one is read from the server
    void readNewestStart();
    void takeListening(bool listening);
    // A change of the names, and what to do once the server has it.
    struct NamesChange {
        std::function<void(ClassStore &)> change;
        std::function<void()> done;
    };
    void changeChildren(const NamesChange &change);

    ClassLineOperations &m_operations;
    Outbox m_outbox;
    ClassReadIntervals m_intervals;
    ClassRetryIntervals m_retry;
    QTimer *m_timer = nullptr;
    QTimer *m_noticeTimer = nullptr;
    bool m_listening = false;
    bool m_passing = false;   // a pass is under way
    bool m_passAgain = false; // asked for meanwhile: done once it ends
    bool m_readAgain = false; // the same, with a read
    qint64 m_lastStartRead = 0; // the newest start whose row was read
    bool m_startReadAsked = false;
    qint64 m_chosenChild = 0;
    // What the next read brings, asked for since the last one.
    struct Wanted {
        bool chosen = false; // the chosen child's new drills
        bool names = false;  // the children and their settings
    } m_wanted;
    bool m_namesRead = false;
    // By child, for each child whose drills were read: every drill of it up to this id has been
    // read, but those filed late.
    QHash<qint64, qint64> m_seenUpTo;
    qint64 m_playing = 0;          // as this computer has it
    qint64 m_playingOnServer = 0;  // as last written there
    bool m_playingToWrite = false;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer m_sinceRead;         // invalid until the first read
    QElapsedTimer m_sinceFallbackRead; // since the names and the chosen child were read unasked
    QList<std::pair<quint64, std::function<void(ClassStore &)>>> m_settings; // in the order set
    // Changes of the names the server could not take when asked: tried again at each pass, first.
    QList<NamesChange> m_namesChanges;
};

} // namespace records
