// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pelmora: a ten-by-ten arithmetic drill for children.

#include "app/class_command.h"
#include "app/class_setup_command.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/media_folder.h"
#include "app/program.h"
#include "app/qt_arguments.h"
#include "app/sheet_command.h"
#include "widgets/application.h"
#include "widgets/screen_scaling.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    if (isSheetCommand(argc, argv))
        return runSheetProgram(argc, argv); // PDF sheets, no window
    // The options are read before Qt looks for a display, so --help, --version and a wrong
    // option answer on any terminal.
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    const CommandLine commandLine = readCommandLine(argumentsOf(argc, argv));
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    if (commandLine.options.classSetup)
        return runClassSetupCommand(argc, argv, commandLine.options.classDatabase); // no window
    if (isClassFileCommand(commandLine.options))
        return runClassFileCommand(argv[0], commandLine.options); // no window

    if (const int status = reportMissingDisplay())
        return status;
    ScreenScaling::takeWholeDeviceRatios();
    QtArguments qtArguments(argv[0]);
    QApplication application(qtArguments.argc(), qtArguments.argv());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmora/icon.bmp")));
    QGuiApplication::setDesktopFileName(applicationId()); // the menu entry
    if (commandLine.options.classWindow)
        return runClassWindow(commandLine.options); // the teacher's window, no drill

    enterMediaFolder();
    Program program(commandLine.options);
    QApplication::exec();
    return 0;
}
