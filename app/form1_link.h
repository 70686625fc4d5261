// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The drill window as the record window sees it: the link the program hands to the record module.

#include "record_window/drill_window_link.h"

class TForm1;

class Form1Link : public DrillWindowLink {
public:
    explicit Form1Link(TForm1 &form) : m_form(form) {}

    QWidget &window() const override;
    int chosenOperation() const override;
    int chosenLevel() const override;
    std::uint32_t drillSeed() const override;
    std::optional<std::uint32_t> sheet() const override;
    void useSheet(std::optional<std::uint32_t> seed) override;
    void startDrill(int operation, int level, std::optional<std::uint32_t> sheet) override;
    void listen(DrillListener &listener, QWidget &owner) override;

private:
    TForm1 &m_form;
};
