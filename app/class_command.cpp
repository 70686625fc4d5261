// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/class_command.h"

#include "app/qt_arguments.h"
#include "app/record_module_loader.h"
#include "class_window/class_module.h"
#include "errors/platform_error.h"

#include <QGuiApplication>

#include <cstdio>

// Runs the class modes whose work lies in the record module. Each run function looks up one entry
// of the module by name, casts it to that entry's function type and returns its result as the
// program's exit status. main asks isClassFileCommand first, and on yes calls runClassFileCommand,
// which makes its own application object; runClassWindow makes none and relies on the one main has
// built. A module or entry that cannot be loaded arrives as PlatformError and ends as one line on
// stderr and status 1.
bool isClassFileCommand(const StartOptions &options)
{
    return options.classWindow && (!options.importRoster.isEmpty() || !options.report.isEmpty());
}

int runClassFileCommand(char *programName, const StartOptions &options)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // before the application exists: no display needed
    // Qt sees the program's name alone, as for the sheet command.
    QtArguments qtArguments(programName);
    QGuiApplication application(qtArguments.argc(), qtArguments.argv());
    try {
        if (!options.importRoster.isEmpty()) {
            const auto import = reinterpret_cast<ClassImportEntry>(
                recordModuleEntry("pelmora_class_import_roster", recordModuleFolders()));
            return import(options.classDatabase, options.importRoster, options.renames);
        }
        // With no roster named, a report must be: isClassFileCommand let the options through for
        // one or the other.
        const auto report =
            reinterpret_cast<ClassFileEntry>(recordModuleEntry("pelmora_class_report", recordModuleFolders()));
        return report(options.classDatabase, options.report);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "pelmora: %s\n", error.message().c_str());
        return 1;
    }
}

int runClassWindow(const StartOptions &options)
{
    try {
        const auto run = reinterpret_cast<ClassWindowEntry>(recordModuleEntry("pelmora_run_class_window",
                                                                              recordModuleFolders()));
        return run(options.classDatabase);
    } catch (const PlatformError &error) {
        std::fprintf(stderr, "pelmora: %s\n", error.message().c_str());
        return 1;
    }
}
