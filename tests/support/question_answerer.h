// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the next question box that opens (a QMessageBox, not the error box): records what it
// asked and which button was its default, then presses the answer's button, or Enter.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class QuestionAnswerer {
public:
    explicit QuestionAnswerer(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_timer.stop();
            asked = true;
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            if (answer == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(answer)->click();
        });
        m_timer.start();
    }
    bool asked = false;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    QTimer m_timer;
};

