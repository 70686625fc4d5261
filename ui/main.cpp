// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pelmora: a ten-by-ten arithmetic drill for children.

#include "ui/command_line.h"
#include "ui/error_box.h"
#include "ui/program.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pelmora/icon.bmp")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.pelmora.Pelmora")); // the menu entry

    QCommandLineParser parser;
    buildCommandLineParser(parser);
    const CommandLine commandLine = readCommandLine(parser, QApplication::arguments());
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;

    Program program(commandLine.options);
    QApplication::exec();
    return 0;
}
