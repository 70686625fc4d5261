// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/error_box.h"

#include <QMessageBox>

// Shows a message in a critical box and blocks until it is closed.
QString errorBoxText(const QString &message)
{
    // "Failed" becomes "Failed."; "Failed!" stays, as "!" sorts before ".". back() needs a
    // non-empty string.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(QWidget *owner, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, errorBoxText(message), QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
