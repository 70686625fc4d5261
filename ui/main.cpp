// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pelmora: a ten-by-ten arithmetic drill for children.

#include "ui/error_box.h"
#include "ui/form1.h"
#include "ui/qt_arguments.h"
#include "ui/screen_scaling.h"

#include <QApplication>
#include <QIcon>

int main([[maybe_unused]] int argc, char *argv[]) // the program reads no options of its own yet
{
    ScreenScaling::takeWholeDeviceRatios();
    QtArguments qtArguments(argv[0]);
    QApplication application(qtArguments.argc(), qtArguments.argv());
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmora/icon.bmp")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pelmora.Pelmora")); // the menu entry

    TForm1 form;
    form.showAtStart();
    QApplication::exec();
    return 0;
}
