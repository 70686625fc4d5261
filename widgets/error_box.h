// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one place where platform errors are shown: a modal box with the application's title, a stop
// icon and one OK button. Handlers never catch these errors themselves; every entry from Qt into
// our code goes through runHandler, which lets the error end the handler and then shows it.

#include "errors/platform_error.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <exception>

class QAbstractButton;
class QDialogButtonBox;
class QPlainTextEdit;

// The message as the box shows it: a full stop is added when the last character sorts after ".".
QString errorBoxText(const QString &message);

// The box: a message box that fits the screen however long the message is; a long text wraps and
// scrolls inside it instead of growing the box beyond the screen.
class ErrorBox : public QDialog {
    Q_OBJECT
public:
    ErrorBox(QWidget *owner, const QString &text);

    QString text() const;
    QMessageBox::Icon icon() const { return QMessageBox::Critical; } // the stop icon, drawn from here
    QList<QAbstractButton *> buttons() const;
    QPlainTextEdit *textView() const { return m_textView; }

private:
    void fitToScreen();

    QPlainTextEdit *m_textView;
    QDialogButtonBox *m_buttonBox;
};

// Shows the error box over the given window and waits until it is closed.
void showErrorBox(QWidget *owner, const QString &message);

// Runs one event handler; a platform error (or any other C++ error) ends it and is shown in the
// error box, so that no exception ever unwinds through Qt's frames.
template <typename Handler>
void runHandler(QWidget *owner, Handler &&handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const PlatformError &error) {
        message = QString::fromStdString(error.message());
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    }
    showErrorBox(owner, message);
}
