// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the next modal message box that opens: records what it showed, then presses its button.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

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
    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_seen.shown = true;
            m_seen.title = box->windowTitle();
            m_seen.text = box->text();
            m_seen.icon = box->icon();
            m_seen.modal = box->isModal();
            for (QAbstractButton *button : box->buttons())
                m_seen.buttons << button->text();
            m_timer.stop();
            box->buttons().first()->click();
        });
        m_timer.start();
    }
    const MessageBoxSeen &seen() const { return m_seen; }

private:
    QTimer m_timer;
    MessageBoxSeen m_seen;
};
