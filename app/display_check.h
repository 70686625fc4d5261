// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Before any window is made: is there a desktop to show it on? Without one, Qt would abort with
// advice to reinstall; we say plainly what is missing instead. A mode that opens no window (such
// as writing a file) does not call this.

// True when the environment names a display (X11 or Wayland) or a Qt platform of its own.
bool displayFound();

// When no display is found: says so on standard error, in Japanese and English, and returns the
// program's exit status (1); else returns 0 and says nothing.
int reportMissingDisplay();
