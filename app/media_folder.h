// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the program's pictures, sound and help page are read. They are read by bare name from the
// current folder. A folder that holds any of them is taken as the media folder (a file missing
// there still gives its error when it is needed); from any other folder, a home folder for
// instance, the program moves to the installed data folder, so that `pelmora` typed anywhere
// finds its files.

#include "widgets/application.h"

#include <QString>
#include <QStringList>

// The files read by bare name: mascot.bmp, maru1.bmp, maru1.wav and PELMORA.HLP.
QStringList mediaFileNames();

// Whether the folder holds any of the media files.
bool holdsMediaFiles(const QString &folder);

// Makes dataFolder the current folder when the current folder holds no media file and dataFolder
// does. Called once at start-up, before the window reads anything.
void enterMediaFolder(const QString &dataFolder = installedDataFolder());
