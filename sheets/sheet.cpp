// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet.h"

#include "drill/mode_names.h"
#include "drill/random_source.h"

#include <stdexcept>

namespace sheets {

// Plans the pages of a print request and draws the problem that a seed stands for. pagesOf only
// lists kinds and seeds; drawSheet later makes the numbers from a seed. A sheet and its key carry
// the same seed, so they show the same problem although each is drawn anew.
QString sheetTitle(int operationIndex, int levelIndex)
{
    return QUtf8StringView(drill::OperationName(operationIndex)).toString() + u' '
        + QUtf8StringView(drill::LevelName(levelIndex)).toString();
}

QString sheetTitle(const SheetRequest &request, SheetFile file)
{
    const QString title = sheetTitle(request.operationIndex, request.levelIndex);
    return file == SheetFile::Keys ? title + QStringLiteral(" こたえ") : title;
}

std::vector<SheetPage> pagesOf(const SheetRequest &request, SheetFile file)
{
    const bool keys = request.answerKeys;
    // True when both comparisons agree: keys of their own in the Keys file, or keys placed among
    // the sheets in the Sheets file.
    const bool keysInThisFile = keys && (request.keyPlace == KeyPlace::OwnFile) == (file == SheetFile::Keys);
    const bool sheetsInThisFile = file == SheetFile::Sheets;
    // From firstSeed 4294967295 the second sheet has seed 0.
    auto seedOf = [&](int i) { return request.firstSeed + std::uint32_t(i); }; // wraps modulo 2^32

    std::vector<SheetPage> pages;
    for (int i = 0; i < request.count; ++i) {
        if (sheetsInThisFile)
            pages.push_back({SheetPage::Sheet, seedOf(i)});
        if (keysInThisFile && request.keyPlace == KeyPlace::AfterEachSheet)
            pages.push_back({SheetPage::Key, seedOf(i)});
    }
    // Three sheets take pages 1 to 3 and the blank is page 4, so the first key is page 5, the
    // front of the next leaf.
    if (keysInThisFile && request.keyPlace == KeyPlace::AfterAllSheets && request.count % 2 == 1)
        pages.push_back({SheetPage::Blank, 0});
    if (keysInThisFile && request.keyPlace != KeyPlace::AfterEachSheet)
        for (int i = 0; i < request.count; ++i)
            pages.push_back({SheetPage::Key, seedOf(i)});
    return pages;
}

Sheet drawSheet(int operationIndex, int levelIndex, std::uint32_t seed)
{
    // Checked before either index reaches the drill.
    if (operationIndex < 0 || operationIndex >= int(drill::OperationNames.size()) || levelIndex < 0
        || levelIndex >= int(drill::LevelNames.size()))
        throw std::invalid_argument("no such operation and level");
    Sheet sheet;
    sheet.operationIndex = operationIndex;
    sheet.levelIndex = levelIndex;
    sheet.seed = seed;
    drill::ResetState(sheet.problem);
    // Each call starts a new source, so a sheet does not depend on the sheets drawn before it.
    drill::RandomSource random{seed};
    // Every operation and level of the window's choices is a mode the drill knows.
    sheet.texts = drill::DrawProblem(sheet.problem, random, operationIndex, levelIndex).value();
    return sheet;
}

} // namespace sheets
