// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pelmora: a ten-by-ten arithmetic drill for children.

#include "ui/command_line.h"
#include "ui/display_check.h"
#include "ui/error_box.h"
#include "ui/media_folder.h"
#include "ui/program.h"
#include "ui/qt_arguments.h"
#include "ui/screen_scaling.h"
#include "ui/sheet_command.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    if (IsSheetCommand(argc, argv))
        return RunSheetProgram(argc, argv); // PDF sheets, no window
    // The options are read before Qt looks for a display, so --help, --version and a wrong
    // option answer on any terminal.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    const CommandLine commandLine = readCommandLine(argumentsOf(argc, argv));
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;

    if (const int status = reportMissingDisplay())
        return status;
    ScreenScaling::takeWholeDeviceRatios();
    QtArguments qtArguments(argv[0]);
    QApplication application(qtArguments.argc(), qtArguments.argv());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmora/icon.bmp")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pelmora.Pelmora")); // the menu entry

    enterMediaFolder();
    Program program(commandLine.options);
    QApplication::exec();
    return 0;
}
