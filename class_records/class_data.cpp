// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_data.h"

namespace class_records {

QString problemLine(const std::exception &error)
{
    QString line;
    if (const auto *platform = dynamic_cast<const PlatformError *>(&error))
        line = QString::fromStdString(platform->message());
    else
        line = QString::fromUtf8(error.what());
    const auto *unavailable = dynamic_cast<const ClassUnavailable *>(&error);
    if (unavailable && !unavailable->detail().isEmpty())
        line += QStringLiteral(" (%1)").arg(unavailable->detail());
    return line.simplified();
}

} // namespace class_records
