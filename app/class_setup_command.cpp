// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/class_setup_command.h"

#include "app/record_module_loader.h"
#include "errors/platform_error.h"

#include <QCoreApplication>

#include <cstdio>

// Makes a windowless Qt application, hands the database text to the record module's setup entry
// and returns that entry's result as the exit status, or 1 when the module cannot be loaded.
int runClassSetupCommand(int argc, char *argv[], const QString &classDatabase)
{
    QCoreApplication application(argc, argv); // Qt SQL finds its drivers through it
    try {
        // The application must exist by now: recordModuleFolders() asks Qt for the program's own
        // folder.
        const auto setUp = reinterpret_cast<ClassSetupCommand>(recordModuleEntry("pelmora_class_setup",
                                                                                  recordModuleFolders()));
        return setUp(classDatabase);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "pelmora: %s\n", error.what());
        return 1;
    }
}
