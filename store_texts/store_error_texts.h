// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The words of the store's errors, for the windows and the commands: the store gives the kind,
// the file or server and the detail, and knows no words for a screen.

#include "records/store_error.h"

#include <QString>

namespace store_texts {

// What the record window shows: the words, the file or server, the detail, and that the drill
// goes on.
QString message(const records::StoreError &error);
// The words alone, naming neither the file nor the server (whose connection string is not for a
// screen).
QString summary(const records::StoreError &error);
// The words with the detail on one line after them: for standard error.
QString oneLine(const records::StoreError &error);

} // namespace store_texts
