// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_store/class_settings.h"

#include <QSettings>

namespace records {

QString classDatabase(const QString &option)
{
    if (!option.isEmpty())
        return option;
    // Native format: an INI file named pelmora.conf in the XDG configuration folders.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pelmora"),
                             QStringLiteral("pelmora"));
    return settings.value(QStringLiteral("class/database")).toString().trimmed();
}

} // namespace records
