// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the next modal message box that opens, or every one, as a patient child would:
// records what it showed, then presses its first button.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <utility>

struct MessageBoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool modal = false;
};

class MessageBoxCatcher {
public:
    enum Boxes { FirstBox, EveryBox };

    explicit MessageBoxCatcher(Boxes boxes = FirstBox)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, boxes] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!m_seen.shown) {
                m_seen.shown = true;
                m_seen.title = box->windowTitle();
                m_seen.text = box->text();
                m_seen.icon = box->icon();
                m_seen.modal = box->isModal();
                for (QAbstractButton *button : box->buttons())
                    m_seen.buttons << button->text();
            }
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
    QTimer m_timer;
    MessageBoxSeen m_seen;
    QStringList m_texts;
    int m_answered = 0;
};
