// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Who is playing and the running time in large digits, to be read from the grid; whether the
// time is hidden, the child's target time, and at the end the best time and the celebration.

#include "records/record_book.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QTimer;

class RunningTime : public QWidget {
    Q_OBJECT
public:
    // How often the running time is shown anew.
    static constexpr int IntervalMs = 100;

    // The time is the book's running drill's.
    RunningTime(const records::RecordBook &book, QWidget *parent);

    void drillStarted(); // runs the time, hidden when the box says so, and the last celebration goes
    void drillFinished(qint64 durationMs); // the final time, even when hidden
    void showRunningTime();
    // The player's whole name, or nobody.
    void showPlayer(const std::optional<QString> &name);
    void showTarget(const QString &text); // empty: none
    // Says how the drill went, and the best time with it.
    void celebrate(const QString &text, qint64 bestMs);
    void hideCelebration();

    bool hidesTime() const;
    void setHidesTime(bool hides);
    void setHideTimeEnabled(bool enabled);

signals:
    void hideTimeClicked();

private:
    const records::RecordBook &m_book;
    QTimer *m_tick = nullptr; // runs while a drill runs
    bool m_hidePlaying = false; // the running drill's time is hidden
    QLabel *m_player = nullptr;
    QLabel *m_runningTime = nullptr;
    QCheckBox *m_hideTime = nullptr;
    QLabel *m_target = nullptr;
    QLabel *m_finalBest = nullptr;
    QLabel *m_celebration = nullptr;
};
