// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/record_module.h"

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
    return {programFolder, QDir::cleanPath(programFolder + u'/' + QStringLiteral(PELMORA_INSTALLED_MODULE_FOLDER))};
}

QWidget *openRecordModule(TForm1 &drillWindow, const QStringList &folders)
{
    QStringList failures;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(ModuleFileName);
        if (!QFileInfo(path).isFile()) {
            failures << path + QStringLiteral(": no such file");
            continue;
        }
        QLibrary module(path);
        // Every symbol bound now: a module that does not fit this program fails here, not later.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (auto open = reinterpret_cast<RecordWindowOpener>(module.resolve("pelmora_open_record_window")))
            return open(drillWindow); // the module stays loaded: QLibrary does not unload on destruction
        failures << module.errorString();
    }
    throw PlatformError(CannotOpen.arg(failures.join(QStringLiteral("; "))).toStdString());
}

QWidget *openRecordModule(TForm1 &drillWindow) { return openRecordModule(drillWindow, recordModuleFolders()); }
