// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pelmora: a ten-by-ten arithmetic drill for children.

#include "ui/display_check.h"
#include "ui/error_box.h"
#include "ui/form1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    if (const int status = reportMissingDisplay())
        return status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmora/icon.bmp")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pelmora.Pelmora")); // the menu entry

    TForm1 form;
    form.showAtStart();
    QApplication::exec();
    return 0;
}
