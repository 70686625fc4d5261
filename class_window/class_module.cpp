// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/class_module.h"

#include "class_window/class_commands.h"
#include "class_window/server_class_window.h"
#include "class_store/class_settings.h"
#include "records/clock.h"
#include "widgets/qt_translations.h"

#include <QApplication>
#include <QTextStream>

#include <optional>

namespace {

// The class database given or configured; none is said on standard error.
std::optional<QString> classDatabaseOrSay(const QString &option)
{
    // The option's value goes through records::classDatabase(), and an empty answer means that no
    // database was given or configured.
    const QString database = records::classDatabase(option);
    if (!database.isEmpty())
        return database;
    // The temporary stream is destroyed at the end of this statement, which flushes the text to
    // standard error before the caller returns 2.
    QTextStream(stderr) << "pelmora: --class needs the class database: --class-db CONNECTION, or database= under"
                           " [class] in pelmora.conf\n";
    return std::nullopt;
}

} // namespace

// Exported with C linkage, so the name stays unmangled and can be looked up when the module is
// loaded at run time.
extern "C" Q_DECL_EXPORT int pelmora_run_class_window(const QString &classDatabase)
{
    const auto database = classDatabaseOrSay(classDatabase);
    if (!database)
        return 2;
    installQtTranslations();
    // Declared before the window, so it is destroyed after it: ClassWindow keeps its clock by
    // reference.
    const records::SystemClock clock;
    ServerClassWindow teacher(*database, clock);
    teacher.window().show();
    return QApplication::exec();
}

extern "C" Q_DECL_EXPORT int pelmora_class_import_roster(const QString &classDatabase, const QString &file,
                                                          bool renames)
{
    const auto database = classDatabaseOrSay(classDatabase);
    if (!database)
        return 2;
    // Both streams buffer; what the command wrote is flushed at the latest when they go out of
    // scope on return.
    QTextStream out(stdout), err(stderr);
    ServerClassData data(*database);
    return class_window::importRosterCommand(data, file, renames, out, err);
}

extern "C" Q_DECL_EXPORT int pelmora_class_report(const QString &classDatabase, const QString &file)
{
    const auto database = classDatabaseOrSay(classDatabase);
    if (!database)
        return 2;
    QTextStream out(stdout), err(stderr);
    ServerClassData data(*database);
    const records::SystemClock clock;
    // The local date decides the term: at 16:00 UTC on 31 March it is already 1 April in Japan.
    return class_window::classReportCommand(data, file, clock.now().toLocalTime().date(), out, err);
}
