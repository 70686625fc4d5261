// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A printable sheet: the problem that the drill window draws for an operation and level when its
// random source starts from a given seed, so that a seed names one sheet for good.

#include "drill/drill_state.h"
#include "drill/problem.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace sheets {

struct Sheet {
    int operationIndex = 0; // 0 たし算, 1 ひき算, 2 九九
    int levelIndex = 0;     // 0 やさしい, 1 むずかしい
    std::uint32_t seed = 0;
    drill::DrillState problem; // RowNums, ColNums and Answers as the drill draws them
    drill::ProblemTexts texts; // the corner sign and the hint
};

// Where the answer keys go, when there are any.
enum class KeyPlace {
    AfterEachSheet, // sheet 1, key 1, sheet 2, key 2, ...
    AfterAllSheets, // all the sheets, then all the keys: printed on both sides, no key is on a sheet's back
    OwnFile,        // the keys in a second file
};

// What to print: count sheets from firstSeed on (sheet i from firstSeed + i - 1, modulo 2^32),
// and their answer keys when answerKeys is set, placed as keyPlace says.
struct SheetRequest {
    int operationIndex = 0;
    int levelIndex = 0;
    std::uint32_t firstSeed = 0;
    int count = 1;
    bool answerKeys = false;
    KeyPlace keyPlace = KeyPlace::AfterEachSheet;
};

// One of the files of a request: the keys have a file of their own only with KeyPlace::OwnFile.
enum class SheetFile { Sheets, Keys };

// One page of a file.
struct SheetPage {
    enum Kind { Sheet, Key, Blank } kind = Sheet;
    std::uint32_t seed = 0; // the sheet's, or its key's
};

// The pages of one file of the request, in order. With the keys after all the sheets, an odd
// number of sheets is followed by a blank page, so that on paper printed on both sides the first
// key does not stand on the back of the last sheet. The keys' file is empty when the request has
// no keys in a file of their own.
std::vector<SheetPage> pagesOf(const SheetRequest &request, SheetFile file = SheetFile::Sheets);

// The title of a sheet's document: "たし算 やさしい".
QString sheetTitle(int operationIndex, int levelIndex);

// The title of one file of a request: the keys' own file is "たし算 やさしい こたえ".
QString sheetTitle(const SheetRequest &request, SheetFile file);

// Draws through the drill's own ResetState and DrawProblem. Throws std::invalid_argument for an
// operation or level outside the window's choices.
Sheet drawSheet(int operationIndex, int levelIndex, std::uint32_t seed);

} // namespace sheets
