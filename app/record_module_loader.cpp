// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/record_module_loader.h"

#include "errors/platform_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

const QString ModuleFileName = QStringLiteral("pelmora-records.so");
const QString CannotOpen = QStringLiteral("きろくの まどを ひらけません: %1");

} // namespace

QStringList recordModuleFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Only a program in an installed bin/ has the library folder beside it; a build copied into
    // any other folder must not look for code one level above that folder.
    if (QDir(programFolder).dirName() != QStringLiteral(PELMORA_INSTALLED_BIN_FOLDER))
        return {programFolder};
    return {programFolder, QDir::cleanPath(programFolder + u'/' + QStringLiteral(PELMORA_INSTALLED_MODULE_FOLDER))};
}

QFunctionPointer recordModuleEntry(const char *name, const QStringList &folders)
{
    QStringList failures;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(ModuleFileName);
        if (!QFileInfo(path).isFile()) {
            failures << path + QStringLiteral(": no such file");
            continue;
        }
        QLibrary module(path);
        if (const QFunctionPointer entry = module.resolve(name))
            return entry; // the module stays loaded: QLibrary does not unload on destruction
        failures << module.errorString();
    }
    throw PlatformError(CannotOpen.arg(failures.join(QStringLiteral("; "))).toStdString());
}

QWidget *openRecordModule(DrillWindowLink &drillWindow, const QStringList &folders, const QString &classDatabase)
{
    const auto open = reinterpret_cast<RecordWindowOpener>(recordModuleEntry("pelmora_open_record_window", folders));
    return open(drillWindow, classDatabase);
}

QWidget *openRecordModule(DrillWindowLink &drillWindow, const QString &classDatabase)
{
    return openRecordModule(drillWindow, recordModuleFolders(), classDatabase);
}
