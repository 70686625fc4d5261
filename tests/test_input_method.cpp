// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Answering with a Japanese input method left on in hiragana, as a family desktop has it: ibus
// with the mozc engine, real keys pressed with xdotool. In an ordinary line edit "12" would be
// the pre-edit "１２", the first Enter would only commit it and the second would find no integer;
// an answer cell takes the keys itself and judges at once. The child's name in the record window
// keeps the input method. Run through tests/support/run-on-xvfb.sh --input-method ibus-mozc.

#include "record_window/record_window.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/watchdog.h"

#include <QClipboard>
#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

const QColor White(0xff, 0xff, 0xff);
const QColor MoneyGreen(0xc0, 0xdc, 0xc0);
constexpr int Patience = 30'000; // ms; the input method answers over D-Bus on a busy machine

// The keys that type the digits of a number, as xdotool names them.
QStringList digitKeys(int number)
{
    QStringList keys;
    for (QChar digit : QString::number(number))
        keys << QString(digit);
    return keys;
}

} // namespace

class TestInputMethod : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;
    QTemporaryDir data;
    ManualClock clock;
    std::unique_ptr<RecordWindow> records;

    QLineEdit *newName() const { return records->findChild<QLineEdit *>("newName"); }
    QComboBox *children() const { return records->findChild<QComboBox *>("children"); }

    // Presses keys as a keyboard does: the X server hands them to the window with the input
    // focus, and Qt passes them to its focused widget, through the input method wherever that
    // widget takes one. (Keys sent to a window directly, xdotool's --window, are marked as sent and
    // Qt drops them.) The keys go once the target's window is active and the target has the focus:
    // both come late on a busy machine, and keys pressed before would reach another widget.
    void pressKeys(QWidget *target, const QStringList &keys)
    {
        QWidget *window = target->window();
        const auto xdotool = [](const QStringList &arguments) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QStringLiteral("xdotool"), arguments);
            return process;
        };
        const auto focus = xdotool({"windowfocus", "--sync", QString::number(window->winId())});
        QTRY_COMPARE_WITH_TIMEOUT(focus->state(), QProcess::NotRunning, Patience);
        QCOMPARE(focus->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, Patience);
        const auto press = xdotool(QStringList{"key", "--delay", "50"} + keys);
        QTRY_COMPARE_WITH_TIMEOUT(press->state(), QProcess::NotRunning, Patience);
        QCOMPARE(press->exitCode(), 0);
    }

    // Types "ai" and Enter into the name field: with the input method on, the pre-edit あい,
    // committed by Enter. Without this, the answer cell's test would pass with it off as well.
    void typeJapaneseName()
    {
        newName()->clear();
        newName()->setFocus();
        pressKeys(newName(), {"a", "i", "Return"});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(newName()->text(), QStringLiteral("あい"), Patience);
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = qEnvironmentVariable("PELMORA_INPUT_METHOD_MISSING"); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(qEnvironmentVariable("PELMORA_INPUT_METHOD") == QLatin1String("ibus-mozc"),
                 "run through tests/support/run-on-xvfb.sh --input-method ibus-mozc");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is not installed");
        QVERIFY(data.isValid());
        w = std::make_unique<DrillWindowFixture>();
        records = std::make_unique<RecordWindow>(clock, data.filePath("records.sqlite"));
        records->placeBeside(*w->form);
        records->show();
        QVERIFY(QTest::qWaitForWindowExposed(records.get()));
    }
    void cleanupTestCase()
    {
        records.reset();
        w.reset();
    }

    // A Japanese name is typed with the input method and kept: the first Enter commits the
    // pre-edit, the second adds the child.
    void nameFieldKeepsTheInputMethod()
    {
        const Watchdog watchdog(300s, "typing a name with the input method");
        typeJapaneseName();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(children()->findText(QStringLiteral("あい")), -1);
        pressKeys(newName(), {"Return"});
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(children()->findText(QStringLiteral("あい")) >= 0, Patience);
    }

    // "12" and one Enter in an answer cell are judged at once, with the input method still on
    // in the name field afterwards.
    void answerCellJudgesAtOnce()
    {
        const Watchdog watchdog(300s, "answering with the input method on");
        MessageBoxCatcher errors;
        w->start();
        QLineEdit *cell1 = w->cell(1); // has the focus once the window is active (the record window is now)
        const int answer = w->answer(1);
        pressKeys(cell1, {"1", "2", "Return"});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(w->status(), answer == 12 ? QStringLiteral("せいかい") : QStringLiteral("ちがいます"),
                                  Patience);
        QCOMPARE(cell1->text(), QStringLiteral("12"));
        QVERIFY(!errors.seen().shown);
        if (answer != 12) { // the child corrects the text; the right answer moves on at once too
            cell1->selectAll();
            pressKeys(cell1, digitKeys(answer) << "Return");
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(w->status(), QStringLiteral("せいかい"), Patience);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->focused(), w->cell(2), Patience);
        QCOMPARE(w->colour(cellBox(1)), White);
        QCOMPARE(w->colour(cellBox(2)), MoneyGreen);
        QVERIFY(!errors.seen().shown);

        typeJapaneseName();
    }

    // Full-width digits pasted into a cell are still no integer: Enter shows the error box.
    void pastedFullWidthDigitsAreNoInteger()
    {
        const Watchdog watchdog(300s, "pasting into an answer cell");
        MessageBoxCatcher errors;
        QGuiApplication::clipboard()->setText(QStringLiteral("１２"));
        w->cell(7)->setFocus();
        pressKeys(w->cell(7), {"ctrl+v", "Return"});
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(errors.seen().shown, Patience);
        QCOMPARE(errors.seen().text, QStringLiteral("'１２' is not a valid integer value."));
        QCOMPARE(w->cell(7)->text(), QStringLiteral("１２"));
    }
};

QTEST_MAIN(TestInputMethod)
#include "test_input_method.moc"
