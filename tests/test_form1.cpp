// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window as built: layout and scaling, settings of the controls, focus order, the
// view operations, the creation texts, the error box, help and quit. Runs at 120 and at 96 dpi.

#include "errors/platform_error.h"
#include "tests/support/message_box_catcher.h"
#include "ui/error_box.h"
#include "ui/form1.h"
#include "ui/help_viewer.h"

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

int screenDpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()); }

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

    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        if (screenDpi() == 120) {
            QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 537, 444);
            QTest::newRow("Panel2") << "Panel2" << QRect(536, 0, 105, 439);
            QTest::newRow("corner") << "Edit1" << QRect(8, 8, 41, 35);
            QTest::newRow("column header 1") << "Edit2" << QRect(56, 8, 41, 35);
            QTest::newRow("column header 10") << "Edit11" << QRect(488, 8, 41, 35);
            QTest::newRow("row header 1") << "Edit12" << QRect(8, 48, 41, 35);
            QTest::newRow("row header 10") << "Edit21" << QRect(8, 408, 41, 35);
            QTest::newRow("cell 1") << "Edit22" << QRect(56, 48, 41, 35);
            QTest::newRow("cell 10") << "Edit31" << QRect(488, 48, 41, 35);
            QTest::newRow("cell 11") << "Edit32" << QRect(56, 88, 41, 35);
            QTest::newRow("cell 100") << "Edit121" << QRect(488, 408, 41, 35);
            QTest::newRow("status line") << "Edit122" << QRect(8, 208, 89, 23);
            QTest::newRow("score line") << "Edit123" << QRect(8, 232, 65, 23);
            QTest::newRow("picture") << "Image1" << QRect(8, 264, 81, 81);
            QTest::newRow("operation choice") << "RadioGroup1" << QRect(0, 0, 97, 113);
            QTest::newRow("level choice") << "RadioGroup2" << QRect(0, 120, 105, 81);
            QTest::newRow("start") << "Button1" << QRect(8, 352, 89, 41);
            QTest::newRow("quit") << "Button2" << QRect(48, 400, 49, 33);
            QTest::newRow("help") << "Button3" << QRect(8, 400, 33, 33);
        } else if (screenDpi() == 96) {
            // Four fifths of the above, edges rounded; edit boxes as high as their font plus 8.
            QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 430, 355);
            QTest::newRow("Panel2") << "Panel2" << QRect(429, 0, 84, 351);
            QTest::newRow("corner") << "Edit1" << QRect(6, 6, 33, 25);
            QTest::newRow("cell 1") << "Edit22" << QRect(45, 38, 33, 25);
            QTest::newRow("cell 100") << "Edit121" << QRect(390, 326, 33, 25);
            QTest::newRow("status line") << "Edit122" << QRect(6, 166, 72, 20);
            QTest::newRow("score line") << "Edit123" << QRect(6, 186, 52, 20);
            QTest::newRow("picture keeps its size") << "Image1" << QRect(6, 211, 81, 81);
            QTest::newRow("operation choice") << "RadioGroup1" << QRect(0, 0, 78, 90);
            QTest::newRow("level choice") << "RadioGroup2" << QRect(0, 96, 84, 65);
            QTest::newRow("start") << "Button1" << QRect(6, 282, 72, 32);
            QTest::newRow("quit") << "Button2" << QRect(38, 320, 40, 26);
            QTest::newRow("help") << "Button3" << QRect(6, 320, 27, 26);
        }
    }
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QWidget *widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), rect);
    }

    void windowKeepsItsPlaceAndOuterSize()
    {
        QCOMPARE(form->frameGeometry(), QRect(6, 4, 653, 479));
        QCOMPARE(form->windowTitle(), QString("Pelmora Ver1.01"));
        QVERIFY(!form->isMaximized());
    }

    void fonts()
    {
        const bool design = screenDpi() == 120;
        const QFont cellFont = form->edit(22)->font();
        QCOMPARE(QFontInfo(cellFont).family(), QString("IPAPGothic"));
        QCOMPARE(QFontInfo(cellFont).pixelSize(), design ? 27 : 17);
        QVERIFY(cellFont.bold());
        QCOMPARE(QFontInfo(form->edit(122)->font()).pixelSize(), design ? 15 : 12);
        QCOMPARE(QFontInfo(control("Button1")->font()).family(), QString("IPAPGothic"));
        QVERIFY(!form->edit(122)->font().bold());
    }

    // The status and score lines are as high as the window font, whatever the desktop's font.
    void lineHeightsFollowTheWindowFont()
    {
        const QFont desktopFont = QApplication::font();
        QFont large = desktopFont;
        large.setPointSize(20);
        QApplication::setFont(large);
        TForm1 other;
        QApplication::setFont(desktopFont);
        const int expected = screenDpi() == 120 ? 23 : 20;
        QCOMPARE(other.edit(TForm1::StatusBox)->height(), expected);
        QCOMPARE(other.edit(TForm1::ScoreBox)->height(), expected);
        QCOMPARE(other.edit(TForm1::cellBox(1))->height(), screenDpi() == 120 ? 35 : 25);
    }

    // Every grid box where the numbering rule puts it (at 120 dpi), none over another, with its settings.
    void gridBoxes()
    {
        QList<QRect> placed;
        for (int number = 1; number <= 121; ++number) {
            QLineEdit *box = form->edit(number);
            QCOMPARE(box->objectName(), QString("Edit%1").arg(number));
            QCOMPARE(box->parentWidget(), control("Panel1"));
            for (const QRect &other : placed)
                QVERIFY2(!box->geometry().intersects(other), qPrintable(box->objectName()));
            placed << box->geometry();
            const bool cell = number >= 22;
            QCOMPARE(box->isReadOnly(), !cell);
            QCOMPARE(bool(box->focusPolicy() & Qt::TabFocus), cell);
            QVERIFY(box->focusPolicy() & Qt::ClickFocus);
            const QColor text = box->palette().color(QPalette::Text);
            QCOMPARE(text, number == 1 ? QColor(Qt::red) : number <= 21 ? QColor(Qt::black) : QColor(Qt::blue));
            QVERIFY(box->text().isEmpty());
        }
        for (int k = 1; k <= 100 && screenDpi() == 120; ++k) {
            const int row = (k - 1) / 10, column = (k - 1) % 10;
            QCOMPARE(form->edit(21 + k)->pos(), QPoint(56 + 48 * column, 48 + 40 * row));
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
