// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Answers the next error box that opens: records what it showed, then presses its button.

#include "ui/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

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
    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<ErrorBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_seen.shown = true;
            m_seen.title = box->windowTitle();
            m_seen.text = box->text();
            m_seen.icon = box->icon();
            m_seen.modal = box->isModal();
            for (QAbstractButton *button : box->buttons())
                m_seen.buttons << button->text();
            m_seen.frame = box->frameGeometry();
            QAbstractButton *ok = box->buttons().first();
            m_seen.okButton = ok->isVisible() ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
            m_seen.available = box->screen()->availableGeometry();
            m_seen.scrolls = box->textView()->verticalScrollBar()->isVisible();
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
