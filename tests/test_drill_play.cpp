// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing drills in the real window: the start command and the Enter key in the answer cells.

#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"

using drill::DrillState;

namespace {

// Green marks a cell waiting for its answer and blue the headers of the current column and row;
// the other boxes are white. A right answer in cell k turns k white and k + 1 green.
const QColor White(0xFF, 0xFF, 0xFF);
const QColor SkyBlue(0xA6, 0xCA, 0xF0);
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

} // namespace

// Each test works on its own window: it starts a drill, types into cells through the fixture, then
// compares what the window shows (status, score, colours, focus, pictures) with the drill record
// behind it. Most tests read the right answers from the fixture, as the drawn numbers are not
// fixed here. QtTest runs the private slots as tests and feeds each one the rows of its _data
// slot, so helpers such as textFor must stay outside the slots section.
class TestDrillPlay : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;

    // Resolves "R" (the right answer) and "W" (a wrong one) for cell k; other texts stand as they are.
    QString textFor(int k, const QString &token) const
    {
        // The token is resolved only when the drill has been started, because the data rows are
        // built before any answer is drawn. With an answer of 12, "R" gives "12" and "W" gives
        // "13".
        if (token == "R") return QString::number(w->answer(k));
        if (token == "W") return QString::number(w->answer(k) + 1);
        return token;
    }

private slots:
    // QtTest calls init before every data row and cleanup after it, also when a QCOMPARE has left
    // the test early. No drill, focus or picture therefore carries over from one row to the next.
    void init() { w = std::make_unique<DrillWindowFixture>(); }
    void cleanup() { w.reset(); }

    // A whole drill typed in cell order, each answer into whichever cell has the focus.
    void wholeDrill_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("missedCell"); // answered wrong once first; 0 for none
        QTest::addColumn<QString>("score");
        QTest::newRow("addition, easy, all right") << 0 << 0 << 0 << "100てん";
        QTest::newRow("subtraction, hard, all right") << 1 << 1 << 0 << "100てん";
        QTest::newRow("times table, one wrong in cell 37") << 2 << 0 << 37 << "99てん";
        // A miss in cell 100 shows that the retry, not the first try, ends the drill. The score
        // counts only the cells right at the first try, so one miss gives 99.
        QTest::newRow("addition, hard, one wrong in cell 100") << 0 << 1 << 100 << "99てん";
    }
    void wholeDrill()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(int, missedCell);
        QFETCH(QString, score);
        // Created before the first key and alive until the end, so the check after the loop covers
        // a box opened by any of the Enters.
        MessageBoxCatcher errors;
        w->choose(operation, level);
        w->start();
        for (int k = 1; k <= 100; ++k) {
            // The keys below go to the focused widget, not to cell k by number, so the test holds
            // only if each right answer moves the focus one cell on.
            QCOMPARE(w->focused(), w->cell(k));
            QCOMPARE(w->colour(cellBox(k)), MoneyGreen);
            if (k == missedCell) {
                QTest::keyClicks(w->focused(), QString::number(w->answer(k) + 1));
                QTest::keyClick(w->focused(), Qt::Key_Return);
                QCOMPARE(w->status(), QString("ちがいます"));
                // A wrong text stays in the cell. Without the selection the retry would be added
                // to it: for an answer of 12, "13" would become "1312".
                w->cell(k)->selectAll();
            }
            QTest::keyClicks(w->focused(), QString::number(w->answer(k)));
            QTest::keyClick(w->focused(), Qt::Key_Return);
            // The right answer in cell 100 completes the drill, so its status is the closing one
            // checked after the loop instead of せいかい.
            if (k < 100)
                QCOMPARE(w->status(), QString("せいかい"));
        }
        QCOMPARE(w->status(), QString("おしまい"));
        QCOMPARE(w->score(), score);
        // Exact lists: the start asks for one picture, the end for one picture and one sound, and
        // no answer in between asks for anything.
        QCOMPARE(w->form->pictures, QStringList({"mascot.bmp", "maru1.bmp"}));
        QCOMPARE(w->form->sounds, QStringList({"maru1.wav"}));
        QCOMPARE(w->player()->fileName(), QString("maru1.wav"));
        QCOMPARE(w->colour(cellBox(100)), White);
        // After the last answer the column highlight is back on header 1, while the row highlight
        // stays on header 10.
        QCOMPARE(w->colour(columnHeaderBox(1)), SkyBlue);
        QCOMPARE(w->colour(rowHeaderBox(10)), SkyBlue);
        QVERIFY(!errors.seen().shown);
        QCOMPARE(w->form->state().FinishedFlag, 1);

        w->start(); // a new drill clears the end
        QCOMPARE(w->score(), QString());
        QVERIFY(w->status().startsWith("左"));
        QCOMPARE(w->form->state().FinishedFlag, -1);
    }

    // One Enter on a freshly started drill, after some earlier entries.
    void enterCases_data()
    {
        QTest::addColumn<QStringList>("before"); // "cell:text" entries made first
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("focusAfter");
        QTest::addColumn<QList<int>>("greenCells");
        QTest::newRow("right") << QStringList{} << 1 << "R" << "せいかい" << 2 << QList<int>{2};
        QTest::newRow("wrong: text and focus stay") << QStringList{} << 1 << "W" << "ちがいます" << 1 << QList<int>{1};
        // Cell 1 is not judged again, so its wrong text does no harm. Whether the focus moves on
        // follows the verdict of the entry before: cell 2 was right, so the focus goes to cell 2,
        // which turns green again beside the waiting cell 3.
        QTest::newRow("answered, last verdict right: moves on")
            << QStringList{"1:R", "2:R"} << 1 << "W" << "こたえずみ" << 2 << QList<int>{2, 3};
        // Here the entry before, in cell 2, was wrong. Even the right text in answered cell 1
        // leaves the focus there, and only cell 2 is green.
        QTest::newRow("answered, last verdict wrong: stays")
            << QStringList{"1:R", "2:W"} << 1 << "R" << "こたえずみ" << 1 << QList<int>{2};
        // An answer clears the green of its own cell only, so cell 2 keeps waiting while 51 turns
        // green as the follower of 50.
        QTest::newRow("out of order: cell 50 while cell 2 is green")
            << QStringList{"1:R"} << 50 << "R" << "せいかい" << 51 << QList<int>{2, 51};
        // The drill ends by the number of right answers, not by reaching cell 100. There is no
        // cell 101, so the focus stays and cell 1 is still the green one.
        QTest::newRow("cell 100 right, not the end") << QStringList{} << 100 << "R" << "せいかい" << 100 << QList<int>{1};
        QTest::newRow("answered cell 100 moves nowhere")
            << QStringList{"100:R", "5:R"} << 100 << "R" << "こたえずみ" << 100 << QList<int>{1, 6};
    }
    void enterCases()
    {
        QFETCH(QStringList, before);
        QFETCH(int, cell);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(int, focusAfter);
        QFETCH(QList<int>, greenCells);
        w->start();
        for (const QString &entry : before) {
            // An entry such as "100:R" splits at the colon into cell 100 and the token "R".
            const int k = entry.section(':', 0, 0).toInt();
            w->enter(k, textFor(k, entry.section(':', 1)));
        }
        const QString typed = textFor(cell, text);
        w->enter(cell, typed);
        QCOMPARE(w->status(), status);
        QCOMPARE(w->focused(), w->cell(focusAfter));
        // The typed text is left as it is after every verdict, even in a cell answered before.
        QCOMPARE(w->cell(cell)->text(), typed);
        for (int k = 1; k <= 100; ++k)
            QCOMPARE(w->colour(cellBox(k)), greenCells.contains(k) ? MoneyGreen : White);
        // None of these cases completes a drill, so no score and no reward sound may appear.
        QCOMPARE(w->score(), QString());
        QVERIFY(w->form->sounds.isEmpty());
    }

    // Texts that are no integer: the error box, and nothing else changes but CurrentCell.
    void notAnInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty cell") << "" << "'' is not a valid integer value.";
        // Only a trailing blank is refused; leading blanks are accepted, as spellingsOfTheAnswer
        // shows. The message quotes the text with its blank.
        QTest::newRow("trailing blank") << "12 " << "'12 ' is not a valid integer value.";
        QTest::newRow("full-width digits") << "１２" << "'１２' is not a valid integer value.";
    }
    void notAnInteger()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        w->start();
        // A wrong and then a right entry give the record values of its own to keep, so a failed
        // conversion that cleared InputValue or a verdict would show in the comparison below.
        w->enter(1, QString::number(w->answer(1) + 1));
        w->enter(1, QString::number(w->answer(1))); // a right answer: InputValue holds it
        const DrillState before = w->form->state();
        const QString statusBefore = w->status();
        MessageBoxCatcher errors;
        w->enter(7, text);
        QVERIFY(errors.seen().shown);
        QCOMPARE(errors.seen().text, message);
        QCOMPARE(errors.seen().title, QString("Pelmora"));
        DrillState expected = before;
        // CurrentCell is set before the text is converted, so it changes from 1 to 7 although the
        // entry fails.
        expected.CurrentCell = 7;
        QVERIFY(w->form->state() == expected);
        QCOMPARE(w->status(), statusBefore);
        QCOMPARE(w->cell(7)->text(), text);
        QCOMPARE(w->form->focusWidget(), w->cell(7)); // the window's focus, once the box has gone
        QCOMPARE(w->colour(cellBox(7)), White);
        QCOMPARE(w->colour(cellBox(2)), MoneyGreen);
    }

    // Every accepted spelling of the right answer counts as right.
    void spellingsOfTheAnswer_data()
    {
        QTest::addColumn<QString>("pattern"); // {d} the answer in decimal, {h} in hexadecimal
        QTest::newRow("plain") << "{d}";
        QTest::newRow("plus") << "+{d}";
        QTest::newRow("leading zeros") << "00{d}";
        QTest::newRow("leading blanks") << "  {d}";
        QTest::newRow("dollar hex") << "${h}";
        QTest::newRow("x hex") << "x{h}";
        QTest::newRow("0X hex") << "0X0{h}";
    }
    void spellingsOfTheAnswer()
    {
        QFETCH(QString, pattern);
        w->start();
        const int answer = w->answer(1);
        // QString::replace changes pattern in place and returns it, so the calls chain. With an
        // answer of 12, "00{d}" becomes "0012", "${h}" becomes "$c" and "0X0{h}" becomes "0X0c".
        w->enter(1, pattern.replace("{d}", QString::number(answer)).replace("{h}", QString::number(answer, 16)));
        QCOMPARE(w->status(), QString("せいかい"));
        QCOMPARE(w->focused(), w->cell(2));
    }

    // Only the Enter key acts, with any modifiers and from the keypad too.
    void enterKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("acts");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false;
    }
    void enterKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, acts);
        w->start();
        const QString hint = w->status();
        w->enter(1, QString::number(w->answer(1)), Qt::KeyboardModifiers(modifiers), Qt::Key(key));
        QCOMPARE(w->status(), acts ? QString("せいかい") : hint);
        // A start leaves CurrentCell at 0, so 0 here means that the key never reached the handling
        // of an entry, even though the cell held the right answer.
        QCOMPARE(w->form->state().CurrentCell, acts ? 1 : 0);
    }

    // Before any start the cells already take answers: 0 is right everywhere, nothing ends.
    void beforeAnyStart()
    {
        w->enter(1, "0");
        QCOMPARE(w->status(), QString("せいかい"));
        QCOMPARE(w->focused(), w->cell(2));
        QCOMPARE(w->colour(cellBox(2)), MoneyGreen);
        w->enter(2, "7");
        QCOMPARE(w->status(), QString("ちがいます"));
        // Cell 2 is entered again after its wrong 7, so by the end all 100 cells have been
        // answered right once.
        for (int k = 2; k <= 100; ++k)
            w->enter(k, "0");
        QCOMPARE(w->status(), QString("せいかい"));
        QCOMPARE(w->score(), QString());
        // The count stands at -1 in a window that has not started a drill, so 100 right answers
        // bring it to 99; the wrong 7 adds nothing.
        QCOMPARE(w->form->state().CorrectCount, 99);
        QVERIFY(w->form->pictures.isEmpty());
    }

    void signAndHint_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("corner");
        QTest::addColumn<QString>("hint");
        QTest::newRow("たし算") << 0 << "＋" << "左＋上";
        QTest::newRow("ひき算") << 1 << "－" << "左－上";
        QTest::newRow("九九") << 2 << "" << "左×上";
    }
    void signAndHint()
    {
        QFETCH(int, operation);
        QFETCH(QString, corner);
        QFETCH(QString, hint);
        // The times table expects an empty corner. The "?" put there first proves that the start
        // wrote the empty text and did not just leave the box alone.
        w->form->SetCornerText("?");
        w->choose(operation, 1);
        w->start();
        QCOMPARE(w->form->edit(CornerBox)->text(), corner);
        QCOMPARE(w->status(), hint);
        // The mode is the operation in the tens and the level in the units: times table at level 1
        // gives 21.
        QCOMPARE(w->form->state().DrillMode, operation * 10 + 1);
    }

    // A start in the middle of a drill replaces everything; the choices count only at a start.
    void startAgain()
    {
        w->start();
        for (int k = 1; k <= 5; ++k)
            w->enter(k, QString::number(w->answer(k)));
        // An entry out of order leaves two green cells, so the restart must clear every cell and
        // not only the one after the last answer.
        w->enter(40, QString::number(w->answer(40))); // cells 6 and 41 are green now
        w->choose(2, 0);
        QCOMPARE(w->form->state().DrillMode, 0); // no effect until the next start
        QCOMPARE(w->form->edit(CornerBox)->text(), QString("＋"));
        w->start();
        QCOMPARE(w->form->state().DrillMode, 20);
        for (int k = 1; k <= 100; ++k) {
            QVERIFY(w->cell(k)->text().isEmpty());
            QCOMPARE(w->colour(cellBox(k)), k == 1 ? MoneyGreen : White);
        }
        for (int i = 1; i <= 10; ++i) {
            QCOMPARE(w->colour(columnHeaderBox(i)), i == 1 ? SkyBlue : White);
            QCOMPARE(w->colour(rowHeaderBox(i)), i == 1 ? SkyBlue : White);
            QCOMPARE(w->form->edit(columnHeaderBox(i))->text(),
                     QString::number(w->form->state().ColNums[i]));
            QCOMPARE(w->form->edit(rowHeaderBox(i))->text(), QString::number(w->form->state().RowNums[i]));
        }
        QCOMPARE(w->focused(), w->cell(1));
        QCOMPARE(w->score(), QString());
        // The marks count from 0 and the header boxes from 1: mark 0 goes with the blue header 1.
        QCOMPARE(w->form->state().RowMark, 0);
        QCOMPARE(w->form->state().ColMark, 0);
        QCOMPARE(w->form->state().CorrectCount, 0);
    }

    // Without mascot.bmp the error box shows; the new drill stands, but the focus and marks do not move.
    void missingStartPicture()
    {
        w->start();
        w->enter(1, QString::number(w->answer(1)));
        w->enter(2, QString::number(w->answer(2))); // ColMark 2 now
        const QImage shownBefore = w->picture().toImage();
        QFile::remove("mascot.bmp");
        // With the focus in cell 50 before the start, the check below can tell a focus left on the
        // button from one moved to cell 1.
        w->cell(50)->setFocus();
        MessageBoxCatcher errors;
        w->start();
        QCOMPARE(errors.seen().text, QString("ファイル mascot.bmp は開けません."));
        // The picture is loaded after the new drill is drawn and shown, but before the marks are
        // reset and cell 1 gets the focus. The failure stops the start there, so ColMark keeps the
        // 2 of the old drill while CorrectCount is already 0.
        QCOMPARE(w->form->state().ColMark, 2);
        QCOMPARE(w->form->state().CorrectCount, 0);
        QCOMPARE(w->form->focusWidget(), w->form->findChild<QWidget *>("Button1")); // where the click left it
        QCOMPARE(w->picture().toImage(), shownBefore);
        QCOMPARE(w->status(), QString("左＋上"));
        QCOMPARE(w->colour(cellBox(1)), MoneyGreen);
        QVERIFY(w->cell(1)->text().isEmpty());
        w->enter(1, QString::number(w->answer(1))); // still playable after a click into a cell
        QCOMPARE(w->status(), QString("せいかい"));
    }

    // The picture box takes each picture's size at its own corner; an empty file shows nothing.
    void pictureBoxFollowsItsPicture()
    {
        auto *box = w->form->findChild<QLabel *>("Image1");
        const QPoint corner = box->pos();
        QImage wide(120, 40, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save("mascot.bmp", "BMP"));
        w->start();
        QCOMPARE(box->geometry(), QRect(corner, QSize(120, 40)));
        QCOMPARE(w->picture().toImage().pixelColor(5, 5), QColor(Qt::red));

        QImage tall(30, 90, QImage::Format_RGB32); // the file is read afresh at every start
        tall.fill(Qt::blue);
        QVERIFY(tall.save("mascot.bmp", "BMP"));
        w->start();
        QCOMPARE(box->geometry(), QRect(corner, QSize(30, 90)));
        QCOMPARE(w->picture().toImage().pixelColor(5, 5), QColor(Qt::blue));

        QFile empty("mascot.bmp");
        QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.close();
        MessageBoxCatcher errors;
        w->start();
        QVERIFY(!errors.seen().shown);
        // An empty file is no error, unlike a missing one: the picture is cleared, the box keeps
        // the last size of 30 x 90, and the start goes on to focus cell 1.
        QCOMPARE(box->geometry(), QRect(corner, QSize(30, 90)));
        QVERIFY(w->picture().isNull());
        QCOMPARE(w->focused(), w->cell(1));
    }

    // The end with a reward picture or sound missing: the error box, the rest as far as it got.
    void endWithMediaMissing_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("cell100White");
        QTest::addColumn<int>("soundsAsked"); // by the two Enters
        // The end writes status and score, then loads the picture, and only after that whitens
        // cell 100 and asks for the sound. Without the picture the first Enter stops before the
        // sound, so two Enters ask once; without the sound file both ask.
        QTest::newRow("no maru1.bmp") << "maru1.bmp" << false << 1;
        QTest::newRow("no maru1.wav") << "maru1.wav" << true << 2;
    }
    void endWithMediaMissing()
    {
        QFETCH(QString, missing);
        QFETCH(bool, cell100White);
        QFETCH(int, soundsAsked);
        w->start();
        // The miss comes first because cell 100 must stay unanswered until the media are gone. The
        // 99 right answers that follow leave exactly one to give.
        w->enter(100, QString::number(w->answer(100) + 1)); // cell 100 will end the drill, at 99 points
        for (int k = 1; k <= 99; ++k)
            w->enter(k, QString::number(w->answer(k)));
        QFile::copy("maru1.bmp", "keep.bmp");
        QFile::copy("maru1.wav", "keep.wav");
        QFile::remove(missing);
        // A known green makes the colour a gauge of how far the end got: still green means that it
        // stopped before whitening the cell.
        w->form->SetCellColour(100, drill::MoneyGreen);
        MessageBoxCatcher errors;
        w->enter(100, QString::number(w->answer(100)));
        QVERIFY(errors.seen().shown);
        if (missing.endsWith(".bmp"))
            QCOMPARE(errors.seen().text, QString("ファイル maru1.bmp は開けません."));
        else
            QVERIFY2(errors.seen().text.contains("maru1.wav"), qPrintable(errors.seen().text));
        QCOMPARE(w->status(), QString("おしまい"));
        QCOMPARE(w->score(), QString("99てん"));
        QCOMPARE(w->colour(cellBox(100)), cell100White ? White : MoneyGreen);

        // With the file back, Enter in cell 100 shows the end again, and now completely.
        QFile::copy(missing.endsWith(".bmp") ? "keep.bmp" : "keep.wav", missing);
        // A second catcher, since the first one has already seen the box of the failed end.
        MessageBoxCatcher none;
        // Once the drill is finished, Enter in cell 100 runs the end again instead of reporting
        // こたえずみ, as it does for an answered cell 100 in a running drill.
        w->enter(100, "1");
        QVERIFY(!none.seen().shown);
        QCOMPARE(w->status(), QString("おしまい"));
        QCOMPARE(w->colour(cellBox(100)), White);
        QCOMPARE(w->form->sounds.size(), soundsAsked);
    }
};

// The generated main creates a QApplication, which the widgets need. The moc file must be included
// after the class because a Q_OBJECT class declared in a .cpp file has its meta-object code
// compiled with it.
QTEST_MAIN(TestDrillPlay)
#include "test_drill_play.moc"
