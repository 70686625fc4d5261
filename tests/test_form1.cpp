// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window as built: settings of the controls, focus order and keys, the view
// operations, the creation texts, the error box, help and quit. Where the controls stand at
// each resolution is test_form1_scaling.cpp's.

#include "drill_window/form1.h"
#include "drill_window/help_viewer.h"
#include "errors/platform_error.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"
#include "widgets/error_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

QWidget *focused() { return QApplication::focusWidget(); }

void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), Qt::Key(key), modifiers);
}

// The colour drawn behind the text, just inside the box's frame.
QColor backgroundShown(QWidget *box) { return box->grab().toImage().pixelColor(4, box->height() / 2); }

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm1> form;

    QWidget *control(const QString &name) const
    {
        if (name == "Form1") return form.get();
        return form->findChild<QWidget *>(name);
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->showAtStart();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    // Sizes are the scaling test's (test_form1_scaling.cpp); here the faces.
    void fonts()
    {
        const QFont cellFont = form->edit(22)->font();
        QCOMPARE(QFontInfo(cellFont).family(), QString("IPAPGothic"));
        QVERIFY(cellFont.bold());
        QCOMPARE(QFontInfo(control("Button1")->font()).family(), QString("IPAPGothic"));
        QVERIFY(!form->edit(122)->font().bold());
    }

    // Every grid box with its settings (where they stand: test_form1_scaling.cpp).
    void gridBoxes()
    {
        for (int number = 1; number <= 121; ++number) {
            QLineEdit *box = form->edit(number);
            QCOMPARE(box->objectName(), QString("Edit%1").arg(number));
            QCOMPARE(box->parentWidget(), control("Panel1"));
            const bool cell = number >= 22;
            QCOMPARE(box->isReadOnly(), !cell);
            // The cells take keys as typed, past the desktop's input method (test_input_method.cpp).
            QCOMPARE(box->inputMethodQuery(Qt::ImEnabled).toBool(), !cell);
            QCOMPARE(bool(box->focusPolicy() & Qt::TabFocus), cell);
            QVERIFY(box->focusPolicy() & Qt::ClickFocus);
            const QColor text = box->palette().color(QPalette::Text);
            QCOMPARE(text, number == 1 ? QColor(Qt::red) : number <= 21 ? QColor(Qt::black) : QColor(Qt::blue));
            QVERIFY(box->text().isEmpty());
        }
    }

    // Later controls lie over earlier ones: the side panel over the grid's panel, the buttons
    // and lines over the picture.
    void creationOrder()
    {
        QWidget *panel2 = control("Panel2");
        QStringList order;
        for (QObject *child : panel2->children())
            if (child->isWidgetType())
                order << child->objectName();
        QCOMPARE(order, QStringList({"Image1", "RadioGroup1", "RadioGroup2", "Button1", "Button2", "Edit122",
                                     "Edit123", "Button3"}));
        QWidget *client = control("Panel1")->parentWidget();
        const QPoint overlap(panel2->x(), 100); // the side panel's first column lies on the grid's panel
        QVERIFY(control("Panel1")->geometry().contains(overlap));
        QWidget *onTop = client->childAt(overlap);
        QVERIFY(onTop == panel2 || panel2->isAncestorOf(onTop));
        QVERIFY(control("Panel1")->findChild<QObject *>("MediaPlayer1"));
        QCOMPARE(control("Edit122")->focusPolicy() & Qt::TabFocus, 0);
        QVERIFY(form->edit(122)->isReadOnly() && form->edit(123)->isReadOnly());
    }

    void sidePanelTexts()
    {
        QCOMPARE(qobject_cast<QPushButton *>(control("Button1"))->text(), QString("はじめる"));
        QCOMPARE(qobject_cast<QPushButton *>(control("Button2"))->text(), QString("おわる"));
        QCOMPARE(qobject_cast<QPushButton *>(control("Button3"))->text(), QString("ﾍﾙﾌﾟ"));
        auto items = [](QWidget *group) {
            QStringList texts;
            for (auto *button : group->findChildren<QRadioButton *>())
                texts << button->text() + (button->isChecked() ? "*" : "");
            return texts;
        };
        QCOMPARE(items(control("RadioGroup1")), QStringList({"たし算*", "ひき算", "九九"}));
        QCOMPARE(items(control("RadioGroup2")), QStringList({"やさしい*", "むずかしい"}));
        QVERIFY(qobject_cast<QGroupBox *>(control("RadioGroup1"))->title().isEmpty());
    }

    // What the creation handler leaves: the ready text, an empty score line, the rabbit.
    void afterCreation()
    {
        QCOMPARE(form->windowTitle(), QString("Pelmora Ver1.01"));
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->edit(122)->text(), QString("じゅんびOK?"));
        QCOMPARE(form->edit(123)->text(), QString());
        const auto *picture = qobject_cast<QLabel *>(control("Image1"));
        QCOMPARE(picture->pixmap().size(), QSize(81, 81));
        const drill::DrillState &state = form->state();
        QCOMPARE(state.CorrectCount, -1);
        QCOMPARE(state.GoalCount, -1);
        QCOMPARE(state.FinishedFlag, -1);
        QCOMPARE(state.ResultFlag, -1);
        QCOMPARE(state.Answers[1], 0);
        QCOMPARE(state.CellState[100], drill::Missed);
        QCOMPARE(focused(), form->edit(22)); // the first tab stop
    }

    void tabCycle()
    {
        QWidget *rg1 = control("RadioGroup1");
        QWidget *rg2 = control("RadioGroup2");
        QList<QWidget *> cycle;
        for (int k = 1; k <= 100; ++k)
            cycle << form->edit(21 + k);
        cycle << rg1->findChildren<QRadioButton *>().at(0) << rg2->findChildren<QRadioButton *>().at(0)
              << control("Button1") << control("Button2") << control("Button3") << form->edit(22);
        form->FocusCell(1);
        for (int i = 1; i < cycle.size(); ++i) {
            pressKey(Qt::Key_Tab);
            QCOMPARE(focused(), cycle[i]);
        }
        for (int i = cycle.size() - 2; i >= 0; --i) {
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focused(), cycle[i]);
        }
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier); // from cell 1 back to help
        QCOMPARE(focused(), control("Button3"));
    }

    void tabReachesTheSelectedItem()
    {
        auto items = control("RadioGroup1")->findChildren<QRadioButton *>();
        items.at(2)->click();
        form->FocusCell(100);
        pressKey(Qt::Key_Tab);
        QCOMPARE(focused(), items.at(2));
    }

    // A click can focus the boxes that Tab skips; Tab and Shift+Tab go on from their place in the
    // order: the corner and headers come before cell 1 in the grid's panel, the status and score
    // lines between the quit and the help button in the side panel.
    void tabFromABoxFocusedByClick_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("afterTab");
        QTest::addColumn<QString>("afterShiftTab");
        QTest::newRow("status line") << "Edit122" << "Button3" << "Button2";
        QTest::newRow("score line") << "Edit123" << "Button3" << "Button2";
        QTest::newRow("corner") << "Edit1" << "Edit22" << "Button3";
        QTest::newRow("column header 5") << "Edit6" << "Edit22" << "Button3";
        QTest::newRow("row header 10") << "Edit21" << "Edit22" << "Button3";
    }
    void tabFromABoxFocusedByClick()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, afterTab);
        QFETCH(QString, afterShiftTab);
        QTest::mouseClick(control(clicked), Qt::LeftButton);
        QCOMPARE(focused(), control(clicked));
        pressKey(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), afterTab);
        QTest::mouseClick(control(clicked), Qt::LeftButton);
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), afterShiftTab);
    }

    // Enter and the keypad's Enter click a focused push button, as Space does.
    void enterClicksTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("start, Enter") << "Button1" << int(Qt::Key_Return);
        QTest::newRow("start, keypad Enter") << "Button1" << int(Qt::Key_Enter);
        QTest::newRow("help, Enter") << "Button3" << int(Qt::Key_Return);
        QTest::newRow("help, keypad Enter") << "Button3" << int(Qt::Key_Enter);
    }
    void enterClicksTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        MessageBoxCatcher catcher; // a start here finds no mascot.bmp
        control(button)->setFocus();
        QSignalSpy clicks(qobject_cast<QAbstractButton *>(control(button)), &QAbstractButton::clicked);
        pressKey(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(clicks.count(), 1);
    }

    void tabToStartAndEnterStartsADrill()
    {
        form.reset();
        DrillWindowFixture drill;
        drill.cell(100)->setFocus();
        for (int i = 0; i < 3; ++i)
            pressKey(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QString("Button1"));
        pressKey(Qt::Key_Return);
        QCOMPARE(drill.status(), QString("左＋上"));
        QCOMPARE(drill.form->pictures, QStringList({"mascot.bmp"}));
        QCOMPARE(focused(), drill.cell(1));
        QCOMPARE(drill.form->state().GoalCount, 100);
    }

    // Keys typed in an answer cell only edit the cell: the window does not scroll, even where it
    // is smaller than its content and could.
    void keysInACellDoNotScrollTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown);
    }
    void keysInACellDoNotScrollTheWindow()
    {
        QFETCH(int, key);
        auto *scroll = form->findChild<QScrollArea *>();
        form->resize(300, 200);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        form->FocusCell(45); // the middle of the grid: the window could scroll either way
        QScrollBar *bars[] = {scroll->horizontalScrollBar(), scroll->verticalScrollBar()};
        for (QScrollBar *bar : bars)
            QVERIFY(bar->value() > bar->minimum() && bar->value() < bar->maximum());
        const QPoint before(bars[0]->value(), bars[1]->value());
        QTest::keyClicks(focused(), "7");
        pressKey(key);
        QCOMPARE(QPoint(bars[0]->value(), bars[1]->value()), before);
        QCOMPARE(focused(), form->edit(cellBox(45)));
        QCOMPARE(form->edit(cellBox(45))->text(), QString("7"));
    }

    // Where the window is smaller than its content, the cell that the program focuses is
    // scrolled into view.
    void focusCellScrollsTheCellIntoView_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("1 to 100") << 1 << 100;
        QTest::newRow("100 to 1") << 100 << 1;
        QTest::newRow("1 to 55") << 1 << 55;
    }
    void focusCellScrollsTheCellIntoView()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        auto *scroll = form->findChild<QScrollArea *>();
        form->resize(300, 200);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        auto inView = [&](int k) {
            QWidget *cell = form->edit(cellBox(k));
            const QRect shown(cell->mapTo(scroll->viewport(), QPoint()), cell->size());
            return scroll->viewport()->rect().contains(shown);
        };
        form->FocusCell(from);
        QVERIFY(inView(from));
        QVERIFY(!inView(to));
        form->FocusCell(to);
        QVERIFY(inView(to));
    }

    // The program and Tab select the whole text, so typing replaces it; a click does not.
    void focusSelection()
    {
        for (int k : {1, 2, 3})
            form->SetCellText(k, "42");
        form->FocusCell(1);
        QCOMPARE(form->edit(22)->selectedText(), QString("42"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(form->edit(23)->selectedText(), QString("42"));
        QTest::mouseClick(form->edit(24), Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(focused(), form->edit(24));
        QVERIFY(!form->edit(24)->hasSelectedText());
    }

    void viewOperations()
    {
        form->SetCornerText("＋");
        form->SetColumnHeaderText(3, "7");
        form->SetRowHeaderText(10, "19");
        form->SetCellText(55, "12");
        form->SetStatusText("せいかい");
        form->SetScoreText("87てん");
        QCOMPARE(form->edit(1)->text(), QString("＋"));
        QCOMPARE(form->edit(4)->text(), QString("7"));
        QCOMPARE(form->edit(21)->text(), QString("19"));
        QCOMPARE(form->edit(76)->text(), QString("12"));
        QCOMPARE(QString::fromStdString(form->GetCellText(55)), QString("12"));
        QCOMPARE(form->edit(122)->text(), QString("せいかい"));
        QCOMPARE(form->edit(123)->text(), QString("87てん"));
        QCOMPARE(focused(), form->edit(22)); // writing moves no focus
        QTest::keyClicks(form->edit(60), "3 4");
        QCOMPARE(QString::fromStdString(form->GetCellText(39)), QString("3 4")); // as typed
    }

    // Background colours show behind the text, read-only boxes included.
    void coloursShowBehindText_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("column header sky blue") << 5 << QColor(0xA6, 0xCA, 0xF0);
        QTest::newRow("row header white") << 15 << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("cell money green") << 30 << QColor(0xC0, 0xDC, 0xC0);
    }
    void coloursShowBehindText()
    {
        QFETCH(int, box);
        QFETCH(QColor, colour);
        const drill::Colour c{quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())};
        if (box <= 11)
            form->SetColumnHeaderColour(box - 1, c);
        else if (box <= 21)
            form->SetRowHeaderColour(box - 11, c);
        else
            form->SetCellColour(box - 21, c);
        form->edit(box)->setText("8");
        QCOMPARE(backgroundShown(form->edit(box)), colour);
        QCOMPARE(form->edit(box)->palette().color(QPalette::Text),
                 box <= 21 ? QColor(Qt::black) : QColor(Qt::blue));
    }

    void resizingMovesNothing()
    {
        const QRect cell = form->edit(121)->geometry();
        form->resize(300, 200);
        QTest::qWait(20);
        QCOMPARE(form->edit(121)->geometry(), cell);
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        form->resize(900, 700);
        QTest::qWait(20);
        QCOMPARE(form->edit(121)->geometry(), cell);
        QCOMPARE(control("Panel1")->parentWidget()->pos(), QPoint(0, 0));
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Japanese ends after '.'") << "ファイル mascot.bmp は開けません" << "ファイル mascot.bmp は開けません.";
        QTest::newRow("conversion message") << "'' is not a valid integer value" << "'' is not a valid integer value.";
        QTest::newRow("apostrophe sorts before '.'") << "'x'" << "'x'";
        QTest::newRow("letter") << "Couldn't open maru1.wav" << "Couldn't open maru1.wav.";
        QTest::newRow("already a full stop") << "done." << "done.";
        QTest::newRow("slash sorts after '.'") << "a/" << "a/.";
        QTest::newRow("comma sorts before '.'") << "a," << "a,";
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(::errorBoxText(message), shown);
    }

    // A platform error ends the handler; what it did before stays; the box shows the error.
    void errorEndsTheHandler()
    {
        MessageBoxCatcher catcher;
        bool after = false;
        runHandler(form.get(), [&] {
            form->SetStatusText("before");
            form->ShowPicture("picture.png"); // no reader for the extension: a platform error
            after = true;
        });
        QVERIFY(catcher.seen().shown);
        QCOMPARE(catcher.seen().title, QString("Pelmora"));
        QCOMPARE(catcher.seen().text, QString("拡張子 .png の画像形式は処理できません."));
        QCOMPARE(catcher.seen().icon, QMessageBox::Critical);
        QCOMPARE(catcher.seen().buttons.size(), 1);
        QVERIFY(catcher.seen().modal);
        QVERIFY(!after);
        QCOMPARE(form->edit(122)->text(), QString("before"));
    }

    // Quit ends the event loop at once. (Help, in a process of its own: test_help_process.)
    void quitEndsTheProgram()
    {
        QTimer::singleShot(0, control("Button2"), [this] { QTest::mouseClick(control("Button2"), Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QApplication::exit(99); });
        watchdog.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form->isVisible());
    }

    void f1ShowsNoHelp()
    {
        pressKey(Qt::Key_F1);
        QCOMPARE(form->helpViewer()->process()->state(), QProcess::NotRunning);
        QCOMPARE(focused(), form->edit(22));
    }
};

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
