// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/form1_link.h"

#include "drill_window/form1.h"
#include "widgets/error_box.h"

QWidget &Form1Link::window() const { return m_form; }
int Form1Link::chosenOperation() const { return m_form.chosenOperation(); }
int Form1Link::chosenLevel() const { return m_form.chosenLevel(); }
std::uint32_t Form1Link::drillSeed() const { return m_form.drillSeed(); }
std::optional<std::uint32_t> Form1Link::sheet() const { return m_form.sheet(); }
void Form1Link::useSheet(std::optional<std::uint32_t> seed) { m_form.setSheet(seed); }
void Form1Link::startDrill(int operation, int level, std::optional<std::uint32_t> sheet)
{
    m_form.startDrill(operation, level, sheet);
}

void Form1Link::listen(DrillListener &listener, QWidget &owner)
{
    // The owner is the connections' context: they end with it. Every call enters the listener's
    // code from Qt, so each goes through runHandler.
    DrillListener *to = &listener;
    QWidget *over = &owner;
    QObject::connect(&m_form, &TForm1::drillStarted, over, [to, over] { runHandler(over, [&] { to->drillStarted(); }); });
    QObject::connect(&m_form, &TForm1::drillFinished, over, [to, over](const drill::DrillState &state) {
        runHandler(over, [&] { to->drillFinished(state); });
    });
    QObject::connect(&m_form, &TForm1::choicesChanged, over, [to, over](int operation, int level) {
        runHandler(over, [&] { to->choicesChanged(operation, level); });
    });
}
