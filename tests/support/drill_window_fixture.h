// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A drill window for playing through key events, in a scratch folder that holds copies of our
// media files. It counts the pictures and sounds the window is asked for.

#include "app/form1_link.h"
#include "drill_window/form1.h"
#include "media/sound_player.h"
#include "tests/support/media_folder.h"
#include "tests/support/shown_answer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class CountingForm : public TForm1 {
public:
    QStringList pictures, sounds;
    void ShowPicture(const std::string &fileName) override
    {
        pictures << QString::fromStdString(fileName);
        TForm1::ShowPicture(fileName);
    }
    void PlaySound(const std::string &fileName) override
    {
        sounds << QString::fromStdString(fileName);
        TForm1::PlaySound(fileName);
    }
};

class DrillWindowFixture {
public:
    MediaFolder folder;
    std::unique_ptr<CountingForm> form; // declared after its folder, so it ends before the folder goes
    std::unique_ptr<Form1Link> link;    // the window as a record window knows it

    DrillWindowFixture()
    {
        form = std::make_unique<CountingForm>();
        link = std::make_unique<Form1Link>(*form);
        form->showAtStart();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the drill window did not become active");
    }

    QLineEdit *cell(int k) const { return form->edit(cellBox(k)); }
    QString status() const { return form->edit(StatusBox)->text(); }
    QString score() const { return form->edit(ScoreBox)->text(); }
    QWidget *focused() const { return QApplication::focusWidget(); }
    QColor colour(int box) const { return form->edit(box)->palette().color(QPalette::Base); }
    QPixmap picture() const { return form->findChild<QLabel *>("Image1")->pixmap(); }
    media::SoundPlayer *player() const { return form->findChild<media::SoundPlayer *>("MediaPlayer1"); }

    void choose(int operation, int level)
    {
        form->findChild<QWidget *>("RadioGroup1")->findChildren<QRadioButton *>().at(operation)->click();
        form->findChild<QWidget *>("RadioGroup2")->findChildren<QRadioButton *>().at(level)->click();
    }
    void start() { QTest::mouseClick(form->findChild<QPushButton *>("Button1"), Qt::LeftButton); }

    int answer(int k) const { return shownAnswer(*form, k); }

    // Types the text into cell k the way a child does (click, select all, type) and presses Enter.
    void enter(int k, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::Key key = Qt::Key_Return)
    {
        QLineEdit *box = cell(k);
        if (focused() != box)
            QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(box, text);
        else
            box->insert(text); // as an input method would; QtTest types ASCII only
        QTest::keyClick(box, key, modifiers);
    }
};
