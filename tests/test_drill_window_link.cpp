// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window as the record window drives it: a start made for the child (the teacher's for
// the class) goes the way of a click on the choices and on はじめる, draws the sheet given for
// that start only, and brings the drill window to the front.

#include "drill/problem.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

namespace {

using Sheet = std::optional<std::uint32_t>;

// The headers a start of this mode draws from sheet S, as the program started with --seed S.
QStringList headersOfSheet(int operation, int level, std::uint32_t sheet)
{
    drill::DrillState state;
    drill::ResetState(state);
    drill::RandomSource random;
    random.sheet = sheet;
    drill::SeedRandomForStart(random);
    drill::DrawProblem(state, random, operation, level);
    QStringList headers;
    for (int c = 1; c <= drill::HeaderCount; ++c)
        headers << QString::number(state.ColNums[c]);
    for (int r = 1; r <= drill::HeaderCount; ++r)
        headers << QString::number(state.RowNums[r]);
    return headers;
}

QStringList headersShown(TForm1 &form)
{
    QStringList headers;
    for (int c = 1; c <= drill::HeaderCount; ++c)
        headers << form.edit(columnHeaderBox(c))->text();
    for (int r = 1; r <= drill::HeaderCount; ++r)
        headers << form.edit(rowHeaderBox(r))->text();
    return headers;
}

QList<bool> checked(QWidget &group)
{
    QList<bool> result;
    for (QRadioButton *item : group.findChildren<QRadioButton *>())
        result << item->isChecked();
    return result;
}

} // namespace

class TestDrillWindowLink : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;

    QWidget &group(const char *name) const { return *w->form->findChild<QWidget *>(name); }

private slots:
    void init()
    {
        w = std::make_unique<DrillWindowFixture>();
        QVERIFY(w->folder.complete());
    }
    void cleanup() { w.reset(); }

    // The sheet given draws this start; the one set before (the child's, or --seed's) draws the
    // starts after it, and without a sheet given it draws this one too.
    void sheetGivenDrawsThisStartOnly_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<Sheet>("setSheet");
        QTest::addColumn<Sheet>("given");
        QTest::newRow("given over a set sheet") << 2 << 1 << Sheet(555u) << Sheet(12345u);
        QTest::newRow("given over the clock's") << 1 << 0 << Sheet() << Sheet(4'294'967'295u);
        QTest::newRow("none given: the set sheet") << 0 << 1 << Sheet(777u) << Sheet();
        QTest::newRow("sheet 0 given") << 0 << 0 << Sheet(9u) << Sheet(0u);
    }
    void sheetGivenDrawsThisStartOnly()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(Sheet, setSheet);
        QFETCH(Sheet, given);
        w->link->useSheet(setSheet);
        w->link->startDrill(operation, level, given);
        const Sheet drawn = given ? given : setSheet;
        QVERIFY(drawn); // each row draws a known sheet
        QCOMPARE(w->form->drillSeed(), *drawn);
        QCOMPARE(headersShown(*w->form), headersOfSheet(operation, level, *drawn));
        QCOMPARE(w->link->sheet(), setSheet);

        w->start(); // the child's own next start
        if (setSheet) {
            QCOMPARE(w->form->drillSeed(), *setSheet);
            QCOMPARE(headersShown(*w->form), headersOfSheet(operation, level, *setSheet));
        } else {
            QVERIFY(w->form->drillSeed() != *given); // the clock's: a millisecond of the day, never 2^32 - 1
        }
    }

    // The choices change as a click changes them: shown in the radio buttons, told once with the
    // mode (not at all when it is the mode chosen already), and the start told as the button's.
    void choicesAndStartAreTold_data()
    {
        QTest::addColumn<int>("fromOperation");
        QTest::addColumn<int>("fromLevel");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::newRow("both change") << 0 << 0 << 2 << 1;
        QTest::newRow("the level only") << 1 << 0 << 1 << 1;
        QTest::newRow("the operation only") << 2 << 1 << 0 << 1;
        QTest::newRow("the mode chosen already") << 1 << 1 << 1 << 1;
    }
    void choicesAndStartAreTold()
    {
        QFETCH(int, fromOperation);
        QFETCH(int, fromLevel);
        QFETCH(int, operation);
        QFETCH(int, level);
        w->choose(fromOperation, fromLevel);
        QSignalSpy choices(w->form.get(), &TForm1::choicesChanged);
        QSignalSpy started(w->form.get(), &TForm1::drillStarted);
        int choicesWhenStarted = -1;
        connect(w->form.get(), &TForm1::drillStarted, this, [&] { choicesWhenStarted = int(choices.size()); });

        w->link->startDrill(operation, level, 42u);

        const bool changed = operation != fromOperation || level != fromLevel;
        QCOMPARE(choices.size(), changed ? 1 : 0);
        if (changed)
            QCOMPARE(choices.first(), QVariantList({operation, level}));
        QCOMPARE(started.size(), 1);
        QCOMPARE(choicesWhenStarted, int(choices.size())); // the mode is told before its drill starts
        QCOMPARE(w->link->chosenOperation(), operation);
        QCOMPARE(w->link->chosenLevel(), level);
        QList<bool> operations{false, false, false}, levels{false, false};
        operations[operation] = levels[level] = true;
        QCOMPARE(checked(group("RadioGroup1")), operations);
        QCOMPARE(checked(group("RadioGroup2")), levels);
        // Tab reaches the item chosen, as after a click.
        QVERIFY(group("RadioGroup1").findChildren<QRadioButton *>().at(operation)->focusPolicy() & Qt::TabFocus);
        QCOMPARE(w->form->state().DrillMode, drill::ModeCode(operation, level));
        QCOMPARE(w->form->state().GoalCount, 100); // drawn: at creation it is -1
        QCOMPARE(w->focused(), w->cell(1));
    }

    // A mode the choices do not offer (a damaged request) starts nothing and changes no choice.
    void choiceNotOfferedStartsNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::newRow("operation 3") << 3 << 0;
        QTest::newRow("operation -1") << -1 << 0;
        QTest::newRow("level 2") << 0 << 2;
        QTest::newRow("level -1") << 1 << -1;
    }
    void choiceNotOfferedStartsNothing()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        w->choose(2, 1);
        QSignalSpy choices(w->form.get(), &TForm1::choicesChanged);
        QSignalSpy started(w->form.get(), &TForm1::drillStarted);
        w->link->startDrill(operation, level, 5u);
        QCOMPARE(choices.size(), 0);
        QCOMPARE(started.size(), 0);
        QCOMPARE(w->link->chosenOperation(), 2);
        QCOMPARE(w->link->chosenLevel(), 1);
        QCOMPARE(w->status(), QString("じゅんびOK?"));
        QCOMPARE(headersShown(*w->form), QStringList(20, QString()));
    }

    // The child may be in another window, or have the drill window minimized: the start brings it
    // to the front with cell 1 ready for typing.
    void startBringsTheWindowToTheFront_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::newRow("another window active") << false;
        QTest::newRow("drill window minimized") << true;
    }
    void startBringsTheWindowToTheFront()
    {
        QFETCH(bool, minimized);
        QWidget other;
        other.setWindowTitle("other");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        if (minimized)
            w->form->setWindowState(Qt::WindowMinimized);

        w->link->startDrill(0, 0, 1u);

        QVERIFY(!w->form->isMinimized());
        QTRY_VERIFY(w->form->isActiveWindow());
        QCOMPARE(w->focused(), w->cell(1));
        QTest::keyClicks(w->cell(1), QString::number(w->answer(1)));
        QCOMPARE(w->cell(1)->text(), QString::number(w->answer(1)));
    }

    // A start picture that cannot be loaded: its error box is shown as for a click, the drill is
    // drawn from the sheet given, and the set sheet is back for the next start.
    void failedStartPictureKeepsTheSetSheet()
    {
        QVERIFY(QFile::remove(w->folder.filePath("mascot.bmp")));
        w->link->useSheet(31u);
        MessageBoxCatcher catcher;
        w->link->startDrill(1, 1, 64u);
        QVERIFY(catcher.seen().shown);
        QVERIFY(catcher.seen().text.contains("mascot.bmp"));
        QCOMPARE(w->form->drillSeed(), 64u);
        QCOMPARE(headersShown(*w->form), headersOfSheet(1, 1, 64u));
        QCOMPARE(w->link->sheet(), 31u);
    }
};

QTEST_MAIN(TestDrillWindowLink)
#include "test_drill_window_link.moc"
