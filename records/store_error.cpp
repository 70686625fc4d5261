// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/store_error.h"

#include "records/shown_text.h"

namespace records {

// Builds the store's exception and its log line, which is made once here so that what() can hand
// out finished bytes without throwing. The line reads m_path and m_detail, not the moved-from
// parameters, and so needs m_what declared after both in the class.
StoreError::StoreError(Kind kind, QString path, QString detail)
    : m_kind(kind), m_path(std::move(path)), m_detail(std::move(detail)), m_what(QStringLiteral("store %1: %2 (%3)")
                                                                 .arg(QLatin1String(kindName(kind)),
                                                                      escapedControls(m_path), escapedControls(m_detail))
                                                                 .toUtf8())
{
}

StoreError StoreError::childGone(QString path, qint64 childId)
{
    // For child 7 the detail reads "child 7 is not in the file" and goneChildId() gives 7.
    StoreError error(Kind::ChildGone, std::move(path), QStringLiteral("child %1 is not in the file").arg(childId));
    error.m_goneChildId = childId;
    return error;
}

const char *StoreError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Corrupt: return "corrupt";
    case Kind::Busy: return "busy";
    case Kind::NewerSchema: return "newer schema";
    case Kind::ReadOnly: return "read-only";
    case Kind::DiskFull: return "disk full";
    case Kind::Unavailable: return "unavailable";
    case Kind::ReadOnlyFolder: return "read-only folder";
    case Kind::NotAFile: return "not a file";
    case Kind::Foreign: return "not a Pelmora record file";
    case Kind::ChildGone: return "child gone";
    case Kind::NoServer: return "no server";
    case Kind::NotPermitted: return "not permitted";
    case Kind::NoClassSchema: return "no class schema";
    case Kind::Refused: return "refused";
    case Kind::ChangedMeanwhile: return "changed meanwhile";
    }
    // Reached only by a value outside the enum. With no default above, a compiler can warn of a
    // Kind without its case.
    return "unknown";
}

} // namespace records
