// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window きろく: whose drills are kept (a list of names), who is playing and the
// running time in large digits, and for that child and the operation and level chosen in the
// drill window the last time, the best time, how many drills, a chart of the times, the facts
// missed, a table of every mode; the child's target time, today's sheet and whether the running
// time is hidden; paper drills typed in, a drill played with no name given to a child afterwards;
// CSV export, printing the last drill's sheet, deleting a child. It learns of drills only from the
// drill window's signals, and a record file it cannot use never stops the drill. Each of these is
// a part of its own; the window lays them out and wires them together.

#include "record_window/drill_window_link.h"
#include "record_window/running_time.h"
#include "record_access/store_access.h"
#include "records/child_name.h"
#include "class_link/class_session.h"
#include "records/record_book.h"
#include "family_store/record_store.h"

#include <QWidget>

#include <optional>

class BackgroundJob;
class BesidePlacement;
class ChildDeletion;
class ChildPicker;
class CsvSaving;
class FigureTabs;
class ModeSettings;
class QLabel;
class QTimer;
class RecordButtons;
class UnownedDrillBar;

class RecordWindow : public QWidget, private DrillListener {
    Q_OBJECT
public:
    // The longest name a child can be given, in characters.
    static constexpr int MaxNameLength = records::MaxNameLength;
    // How often the running time is shown anew.
    static constexpr int RunningTimeIntervalMs = RunningTime::IntervalMs;

    // A top-level window of its own; with a parent it closes and goes with it. The file's kind of
    // file system is asked of statfs, or of the function given.
    RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent = nullptr,
                 records::StatfsFunction statfsFunction = nullptr);
    // The same for a class: the drills go to its server through the session (which it takes).
    RecordWindow(const records::Clock &clock, records::ClassSession *session, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Hears of starts, ends and choices from this drill window.
    void follow(DrillWindowLink &drillWindow);
    // Beside the drill window without covering it: to its right, or below it when only that has
    // room; whole on the screen. It stays beside the drill window when that is moved or resized.
    void placeBeside(QWidget &drillWindow);

    // DrillListener
    void drillStarted() override;
    void drillFinished(const drill::DrillState &state) override;
    void choicesChanged(int operation, int level) override;

    // The sheet the プリント button prints: the last drill's in the shown mode, else today's sheet;
    // none for a fresh one.
    std::optional<std::uint32_t> sheetToPrint() const;

signals:
    void printRequested(int operation, int level);

protected:
    bool event(QEvent *event) override;

private:
    void buildControls();
    void start(); // the constructors' common part
    void showClassState(); // in a class: whether the server is there, and who may change the names
    // In a class: the teacher started a drill for everyone; a drill under way here goes on.
    void teacherStarted(int operation, int level, std::optional<std::uint32_t> sheet);
    void showMessage(const QString &text, bool problem);

    void childChosen();
    void reloadNames(std::optional<qint64> choose); // the names as the store has them now
    // Files a finished drill (none: nobody's yet) and shows it, with the celebration.
    void recordFinished(std::optional<qint64> child, const records::DrillResult &drill);
    void saveFinished();
    void refresh();
    void exportCsv();
    void exportEveryonesCsv(); // every child's drills in one file, for a teacher
    void deleteChild();
    void enterPaperDrill();
    void giveUnowned();
    void dropUnowned();
    void useSheet(std::optional<std::uint32_t> sheet); // today's, to the drill window
    void showPlayer();
    void startJob(BackgroundJob *job); // one at a time
    // A job's end: the file back to the window, when it was lent, and the drills that waited filed.
    void jobEnded();
    std::optional<qint64> chosenChild() const;

    void retryWaiting(); // the drills that wait, tried again

    const records::Clock &m_clock;
    records::RecordBook m_book;
    QTimer *m_retry = nullptr; // runs while drills wait
    DrillWindowLink *m_drillWindow = nullptr;
    std::optional<std::uint32_t> m_startSheet; // the program's --seed, for an empty きょうの シート
    std::optional<std::uint32_t> m_lastSeed; // the last drill's sheet in the shown mode
    struct FinishedDrill {
        std::optional<qint64> child;
        records::DrillResult drill;
    };
    QList<FinishedDrill> m_toRecord; // ended, to be filed and shown once the drill window has painted
    StoreAccess m_access;
    records::ClassSession *m_class = nullptr; // in a class, the store instead of the file
    int m_operation = 0;
    int m_level = 0;
    BesidePlacement *m_placement = nullptr;
    CsvSaving *m_csv = nullptr;
    ChildDeletion *m_deletion = nullptr;

    ChildPicker *m_picker = nullptr;
    RunningTime *m_running = nullptr;
    ModeSettings *m_settings = nullptr;
    FigureTabs *m_tabs = nullptr;
    UnownedDrillBar *m_unowned = nullptr; // だれの ドリル?
    QLabel *m_message = nullptr; // a problem with the file, or what was done (the export)
    RecordButtons *m_buttons = nullptr;
};
