// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A view that shows nothing, so that the engine's own work is all that is measured.

#include "drill/drill_view.h"

class NullView : public drill::DrillView {
public:
    void SetStatusText(const std::string &) override {}
    void SetScoreText(const std::string &) override {}
    void SetCornerText(const std::string &) override {}
    void SetColumnHeaderText(int, const std::string &) override {}
    void SetRowHeaderText(int, const std::string &) override {}
    void SetColumnHeaderColour(int, drill::Colour) override {}
    void SetRowHeaderColour(int, drill::Colour) override {}
    void SetCellText(int, const std::string &) override {}
    std::string GetCellText(int) override { return {}; }
    void SetCellColour(int, drill::Colour) override {}
    void FocusCell(int) override {}
    void ShowPicture(const std::string &) override {}
    void PlaySound(const std::string &) override {}
};
