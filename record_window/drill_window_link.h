// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the record window knows of the drill window whose drills it keeps: the window to sit beside,
// the choices shown in it, and its drills as they start and end. The program hands it over, so the
// record module takes nothing from the program's own code.

#include "drill/drill_state.h"

#include <cstdint>
#include <optional>

class QWidget;

// Told of the drill window's drills.
class DrillListener {
public:
    // A start command has run (even one stopped by its picture).
    virtual void drillStarted() = 0;
    // The Enter that ended a drill has run (even one stopped by the reward picture or sound).
    virtual void drillFinished(const drill::DrillState &state) = 0;
    // The operation or level chosen has changed.
    virtual void choicesChanged(int operation, int level) = 0;

protected:
    ~DrillListener() = default;
};

class DrillWindowLink {
public:
    virtual ~DrillWindowLink() = default;

    // The drill window itself: what a window beside it is placed by and owned by.
    virtual QWidget &window() const = 0;
    virtual int chosenOperation() const = 0;
    virtual int chosenLevel() const = 0;
    // The sheet number the drill on the grid was drawn from (the clock's too).
    virtual std::uint32_t drillSeed() const = 0;
    // The sheet number every start draws from now on; none for the clock's choice.
    virtual std::optional<std::uint32_t> sheet() const = 0;
    virtual void useSheet(std::optional<std::uint32_t> seed) = 0;
    // Chooses this operation and level as a click on the choices would, then starts a drill as the
    // start button does, with the drill window brought to the front for typing. A sheet given is
    // drawn for this start only (the one set by useSheet draws the starts after it). A choice the
    // window does not offer starts nothing.
    virtual void startDrill(int operation, int level, std::optional<std::uint32_t> sheet) = 0;
    // From now on tells the listener of the drill window's drills, until the owner goes; an error
    // the listener raises is shown over the owner.
    virtual void listen(DrillListener &listener, QWidget &owner) = 0;
};
