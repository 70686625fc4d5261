// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a screen reader finds in the drill window and hears of a drill. Each answer cell is named
// after its problem and place ("8 ＋ 4、3 ぎょう 7 れつ") and described by how it was answered;
// the headers, the corner, the choices, the lines and the picture say what they are; every
// verdict and the end of a drill are announced. None of it changes what the window shows.
// All of it waits until accessibility is active (a screen reader has connected): naming the 121
// boxes at every start would cost a plain start time for nothing.

#include "drill/drill_state.h"
#include "drill_window/box_numbers.h"

#include <QAccessible>
#include <QString>

#include <array>
#include <string>

class Announcer;
class QLabel;
class QLineEdit;
class QWidget;
class RadioGroup;

class DrillAccessibility : private QAccessible::ActivationObserver {
public:
    // What a reader is told of: the window, the drill it shows and its controls.
    struct Parts {
        QWidget *window;
        const drill::DrillState *state;
        std::array<QLineEdit *, BoxCount + 1> boxes; // by box number; slot 0 unused
        RadioGroup *operations;
        RadioGroup *levels;
        QLabel *picture;
    };

    explicit DrillAccessibility(const Parts &parts);
    ~DrillAccessibility() override;

    // After every start, also one that a picture error cut short: the cells take the new problem.
    void drillStarted();
    // The status line's new text: a verdict describes the judged cell anew and is announced.
    void statusWritten(const std::string &text);
    // The score line's new text: a score ends a drill and is announced after the status.
    void scoreWritten(const std::string &text);
    // The picture box now shows this picture file.
    void pictureShown(const std::string &fileName);

private:
    // A reader has connected: the whole window is named and described as it stands now.
    void accessibilityActiveChanged(bool active) override;
    void describeWindow();
    QLineEdit *box(int number) const { return m_parts.boxes[std::size_t(number)]; }
    QLineEdit *cell(int k) const { return box(cellBox(k)); }
    void nameCells();
    void describeCell(int k);
    void describePicture();

    Parts m_parts;
    Announcer *m_announcer; // a child of the window
    bool m_started = false;
    QString m_pictureShows; // what the picture box shows, in words
};
