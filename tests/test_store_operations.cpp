// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Store operations: work with a store's data where the data lives, answered on the asking thread
// with its failure, its progress shown there and its cancel seen by the work; the same for data in
// memory and for data on a thread of its own.

#include "store_work/store_operations.h"

#include <QtTest>

#include <QSemaphore>

#include <memory>
#include <stdexcept>

using namespace store_work;

namespace {

// The data as the work sees it, with the thread it was made on and gone on.
struct Tally {
    explicit Tally(std::atomic<QThread *> *goneOn = nullptr) : goneOn(goneOn) {}
    ~Tally()
    {
        if (goneOn)
            *goneOn = QThread::currentThread();
    }
    QThread *madeOn = QThread::currentThread();
    int count = 0;
    std::atomic<QThread *> *goneOn;
};

} // namespace

class TestStoreOperations : public QObject {
    Q_OBJECT

    Tally m_memory;
    int m_made = 0;

    std::unique_ptr<StoreOperations<Tally>> operations(bool threaded)
    {
        if (!threaded)
            return std::make_unique<DirectStoreOperations<Tally>>(m_memory);
        return std::make_unique<ThreadedStoreOperations<Tally>>([this] {
            ++m_made;
            return std::make_unique<Tally>();
        });
    }

    // Runs the work and waits for its answer.
    std::exception_ptr ran(StoreOperations<Tally> &operations, StoreOperations<Tally>::ProgressWork work,
                           Following following = {})
    {
        std::exception_ptr failure;
        bool answered = false;
        operations.runWithProgress(std::move(work), this, std::move(following), [&](std::exception_ptr thrown) {
            QCOMPARE(QThread::currentThread(), thread());
            failure = thrown;
            answered = true;
        });
        [&] { QTRY_VERIFY(answered); }();
        return failure;
    }

private slots:
    void init()
    {
        m_memory.count = 0;
        m_made = 0;
    }

    void bothWays_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::newRow("in memory") << false;
        QTest::newRow("on a thread") << true;
    }

    // What the work threw reaches the answer as it was; the data stays for the next work.
    void aFailureIsAnswered_data() { bothWays_data(); }
    void aFailureIsAnswered()
    {
        QFETCH(bool, threaded);
        auto asked = operations(threaded);
        const std::exception_ptr failure = ran(*asked, [](Tally &data, const Progress &) {
            ++data.count;
            throw std::runtime_error("the file is locked");
        });
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::runtime_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("the file is locked"));
        } catch (...) {
            QFAIL("another exception");
        }
        int count = 0;
        QVERIFY(!ran(*asked, [&count](Tally &data, const Progress &) { count = ++data.count; }));
        QCOMPARE(count, 2);
    }

    // The asker is shown the work's progress before its answer, the last figures reported last;
    // once cancelled the work's progress says so.
    void progressAndCancel_data() { bothWays_data(); }
    void progressAndCancel()
    {
        QFETCH(bool, threaded);
        auto asked = operations(threaded);
        QList<qint64> shown;
        auto cancel = std::make_shared<Cancel>();
        Following following{[&](qint64 done, qint64 total) {
                                QCOMPARE(QThread::currentThread(), thread());
                                QCOMPARE(total, 10);
                                shown << done;
                            },
                            cancel};
        QList<bool> goOn; // what the work's progress said, written before the answer
        QVERIFY(!ran(*asked,
                     [&cancel, &goOn](Tally &, const Progress &progress) {
                         for (int done = 0; done <= 10; ++done)
                             goOn << progress(done, 10);
                         cancel->cancel(); // as the asker's button does, meanwhile
                         goOn << progress(10, 10);
                     },
                     following));
        QCOMPARE(goOn, QList<bool>(11, true) << false);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), 10);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    }

    // Work with no one following it reports progress all the same, to no one.
    void progressFollowedByNoOne_data() { bothWays_data(); }
    void progressFollowedByNoOne()
    {
        QFETCH(bool, threaded);
        auto asked = operations(threaded);
        bool goOn = false;
        QVERIFY(!ran(*asked, [&goOn](Tally &, const Progress &progress) { goOn = progress(1, 2); }));
        QVERIFY(goOn);
    }

    // The data is made on the operations' thread, at the first work and not before, once; it goes
    // on that thread too, with the operations.
    void dataMadeAndGoneOnTheOperationsThread()
    {
        std::atomic<QThread *> goneOn{nullptr};
        QList<QThread *> madeOn, ranOn; // written by each work before its answer
        {
            ThreadedStoreOperations<Tally> asked([&] {
                ++m_made;
                return std::make_unique<Tally>(&goneOn);
            });
            QCOMPARE(m_made, 0);
            for (int time = 0; time < 3; ++time)
                QVERIFY(!ran(asked, [&](Tally &data, const Progress &) {
                    madeOn << data.madeOn;
                    ranOn << QThread::currentThread();
                }));
            QCOMPARE(m_made, 1);
        }
        QCOMPARE(madeOn.size(), 3);
        QVERIFY(madeOn.first() != thread());
        QCOMPARE(madeOn, ranOn);
        QCOMPARE(goneOn.load(), madeOn.first());
    }

    // Data that cannot be made (a server out of reach) fails the work, and is tried again for
    // the next.
    void dataNotMadeIsTriedAgain()
    {
        bool reachable = false;
        ThreadedStoreOperations<Tally> asked([&] {
            if (!reachable)
                throw std::runtime_error("out of reach");
            return std::make_unique<Tally>();
        });
        bool ranWork = false;
        QVERIFY(ran(asked, [&](Tally &, const Progress &) { ranWork = true; }));
        QVERIFY(!ranWork);
        reachable = true; // read by the operations' thread after the answer above
        QVERIFY(!ran(asked, [&](Tally &, const Progress &) { ranWork = true; }));
        QVERIFY(ranWork);
    }

    // An asker gone before the work ends is answered nothing and shown no progress; the asker
    // after it is answered, in the order asked.
    void noAnswerNorProgressToAnAskerGone()
    {
        ThreadedStoreOperations<Tally> asked([] { return std::make_unique<Tally>(); });
        QSemaphore begun, letThrough;
        bool told = false;
        auto asker = std::make_unique<QObject>();
        asked.runWithProgress(
            [&](Tally &, const Progress &progress) {
                begun.release();
                letThrough.acquire();
                progress(1, 1);
            },
            asker.get(), Following{[&](qint64, qint64) { told = true; }, nullptr},
            [&](std::exception_ptr) { told = true; });
        begun.acquire();
        asker.reset();
        letThrough.release();
        QVERIFY(!ran(asked, [](Tally &, const Progress &) {}));
        QCoreApplication::processEvents();
        QVERIFY(!told);
    }

    // Going, the operations do the work asked, in order, however soon they go (a deletion asked
    // is done), and answer no one.
    void goingDoesTheWorkAsked()
    {
        QList<int> done; // read once the operations' thread has ended
        bool answered = false;
        {
            ThreadedStoreOperations<Tally> asked([] { return std::make_unique<Tally>(); });
            for (int work = 1; work <= 3; ++work)
                asked.run([&done, work](Tally &) { done << work; }, this, [&](std::exception_ptr) { answered = true; });
        }
        QCOMPARE(done, QList<int>({1, 2, 3}));
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(TestStoreOperations)
#include "test_store_operations.moc"
