// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_drill.h"

namespace class_records {

QDate localDay(const ClassDrill &drill) { return drill.result.finishedAt.toLocalTime().date(); }

} // namespace class_records
