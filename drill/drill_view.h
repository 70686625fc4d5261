// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the engine and the window's handlers may change on screen. The window implements it;
// the engine never touches the window in any other way. Texts are UTF-8.

#include "drill/colour.h"

#include <string>

namespace drill {

class DrillView {
public:
    virtual ~DrillView() = default;

    virtual void SetStatusText(const std::string &text) = 0;
    virtual void SetScoreText(const std::string &text) = 0;
    virtual void SetCornerText(const std::string &text) = 0;
    virtual void SetColumnHeaderText(int c, const std::string &text) = 0;
    virtual void SetRowHeaderText(int r, const std::string &text) = 0;
    virtual void SetColumnHeaderColour(int c, Colour colour) = 0;
    virtual void SetRowHeaderColour(int r, Colour colour) = 0;
    virtual void SetCellText(int k, const std::string &text) = 0;
    virtual std::string GetCellText(int k) = 0;
    virtual void SetCellColour(int k, Colour colour) = 0;
    virtual void FocusCell(int k) = 0;
    // These two may fail with the platform's errors; the failure ends the caller's handler.
    virtual void ShowPicture(const std::string &fileName) = 0;
    virtual void PlaySound(const std::string &fileName) = 0;
};

} // namespace drill
