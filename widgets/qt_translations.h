// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Qt's own dialogs (the file and print dialogs, a question box's standard buttons) in the
// desktop's language, from Qt's translations. Installed by the windows that show such dialogs,
// never at a plain start: the drill window shows none. Our own texts are not Qt's to translate.
void installQtTranslations();
