// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the next error box that opens, or every one, as a patient child would: records what
// it showed, then presses its button.

#include "widgets/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <utility>

struct MessageBoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
    QRect frame;     // the box, and its OK button, on the screen
    QRect okButton;
    QRect available; // the screen's room for windows
    bool scrolls = false;
};

class MessageBoxCatcher {
public:
    enum Boxes { FirstBox, EveryBox };

    explicit MessageBoxCatcher(Boxes boxes = FirstBox)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, boxes] {
            auto *box = qobject_cast<ErrorBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!m_seen.shown)
                m_seen = seeBox(*box);
            m_texts << box->text();
            ++m_answered;
            if (boxes == FirstBox)
                m_timer.stop();
            box->buttons().first()->click();
        });
        m_timer.start();
    }
    // The first box answered.
    const MessageBoxSeen &seen() const { return m_seen; }
    // The texts of the boxes answered since the last call.
    QStringList takeTexts() { return std::exchange(m_texts, {}); }
    int answered() const { return m_answered; }

private:
    static MessageBoxSeen seeBox(ErrorBox &box)
    {
        MessageBoxSeen seen;
        seen.shown = true;
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.icon = box.icon();
        seen.modal = box.isModal();
        for (QAbstractButton *button : box.buttons())
            seen.buttons << button->text();
        seen.frame = box.frameGeometry();
        QAbstractButton *ok = box.buttons().first();
        seen.okButton = ok->isVisible() ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
        seen.available = box.screen()->availableGeometry();
        seen.scrolls = box.textView()->verticalScrollBar()->isVisible();
        return seen;
    }

    QTimer m_timer;
    MessageBoxSeen m_seen;
    QStringList m_texts;
    int m_answered = 0;
};
