// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the teacher's window has its class read and changed: store operations with the ClassData,
// in memory at once or on a thread of their own with a connection made there.

#include "class_records/class_data.h"
#include "store_work/store_operations.h"

namespace class_records {

using ClassOperations = store_work::StoreOperations<ClassData>;
using DirectClassOperations = store_work::DirectStoreOperations<ClassData>;
using ThreadedClassOperations = store_work::ThreadedStoreOperations<ClassData>;

} // namespace class_records
