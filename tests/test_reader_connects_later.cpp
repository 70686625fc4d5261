// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A screen reader that connects while the drill window is already open, before or after a start
// or after a whole drill, finds the window named and described as it stands then. The window
// names nothing while accessibility is off. Qt turns it on once the accessibility bus is there,
// which comes after the window is built even at a normal start; here the bus is started only
// when the test says. Qt turns it on once a process, so CTest runs each case in a process of its
// own.

#include "tests/support/accessible_text.h"
#include "tests/support/drill_window_fixture.h"

#include <QAccessible>
#include <QProcess>

namespace {

// Asking for the accessibility bus's address starts it, as a desktop session does.
bool startAccessibilityBus()
{
    return QProcess::execute(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"}) == 0;
}

} // namespace

class TestReaderConnectsLater : public QObject {
    Q_OBJECT

private slots:
    void readerConnectsLater_data()
    {
        QTest::addColumn<int>("answered"); // cells answered right after a start; -1: no start
        QTest::addColumn<QString>("cellDescription");
        QTest::addColumn<QString>("picture");
        QTest::newRow("before a start") << -1 << "" << "うさぎ";
        QTest::newRow("after a start") << 0 << "まだ こたえて いません" << "マスコットの うさぎ";
        QTest::newRow("after a whole drill") << 100 << "せいかい" << "はなまる";
    }
    void readerConnectsLater()
    {
        QFETCH(int, answered);
        QFETCH(QString, cellDescription);
        QFETCH(QString, picture);
        QVERIFY(!QAccessible::isActive());
        DrillWindowFixture w;
        if (answered >= 0) {
            w.start();
            for (int k = 1; k <= answered; ++k)
                w.enter(k, QString::number(w.answer(k)));
        }

        QVERIFY(startAccessibilityBus());
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30000);
        QCOMPARE(nameOf(w.form->edit(rowHeaderBox(1))), QStringLiteral("ひだりの かず、1 ぎょう"));
        QCOMPARE(nameOf(w.form->edit(StatusBox)), QStringLiteral("おしらせ"));
        QVERIFY(accessible(w.form->edit(StatusBox))->state().readOnly);
        const QString problem = answered < 0
            ? QStringLiteral("まだ はじまって いません")
            : QStringLiteral("%1 ＋ %2").arg(w.form->edit(rowHeaderBox(4))->text(),
                                            w.form->edit(columnHeaderBox(7))->text());
        QCOMPARE(nameOf(w.cell(37)), problem + QStringLiteral("、4 ぎょう 7 れつ"));
        QCOMPARE(descriptionOf(w.cell(37)), cellDescription);
        QCOMPARE(descriptionOf(w.form->findChild<QWidget *>("Image1")), picture);
    }
};

QTEST_MAIN(TestReaderConnectsLater)
#include "test_reader_connects_later.moc"
