// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/child_name.h"

#include <QList>

namespace records {

QString normalName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).trimmed();
}

qsizetype nameLength(const QString &name)
{
    return name.toUcs4().size();
}

} // namespace records
