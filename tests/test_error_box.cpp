// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The error box stays on the screen, its OK button with it, however long the message: a text
// pasted into a cell comes back whole in the conversion error.

#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"

#include <QtTest>

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty cell") << QString() << false;
        QTest::newRow("a word") << QString("じゅうに") << false;
        QTest::newRow("33,333 x '12 ' pasted") << QString("12 ").repeated(33333) << true;
        QTest::newRow("100,000 characters, no blank") << QString("1234567890").repeated(10000) << true;
    }
    void fitsTheScreen()
    {
        QFETCH(QString, typed);
        QFETCH(bool, scrolls);
        DrillWindowFixture drill;
        drill.cell(1)->setFocus();
        drill.cell(1)->setText(typed);
        const QString inCell = drill.cell(1)->text(); // as much as the cell took
        MessageBoxCatcher catcher;
        QTest::keyClick(drill.cell(1), Qt::Key_Return);

        const MessageBoxSeen &box = catcher.seen();
        QVERIFY(box.shown);
        QCOMPARE(box.text, QString("'%1' is not a valid integer value.").arg(inCell));
        QVERIFY2(box.available.contains(box.frame),
                 qPrintable(QString("box %1x%2 at %3,%4")
                                .arg(box.frame.width()).arg(box.frame.height()).arg(box.frame.x()).arg(box.frame.y())));
        QVERIFY(!box.okButton.isEmpty());
        QVERIFY(box.available.contains(box.okButton));
        QCOMPARE(box.scrolls, scrolls); // a short message shows whole, a long one scrolls
    }
};

QTEST_MAIN(TestErrorBox)
#include "test_error_box.moc"
