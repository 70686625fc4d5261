// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window きろく: whose drills are kept (a list of names), and for that child and the
// operation and level chosen in the drill window the last time, the best time, how many drills, a
// chart of the times, the facts missed; CSV export, deleting a child. It learns of drills only from
// the drill window's signals, and a record file it cannot use never stops the drill.

#include "records/drill_timer.h"
#include "records/record_store.h"

#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;
class TimeChart;

class RecordWindow : public QWidget {
    Q_OBJECT
public:
    // A top-level window of its own; with a parent it closes and goes with it.
    RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Hears of starts, ends and choices from this drill window.
    void follow(const TForm1 &drillWindow);
    // Beside the drill window without covering it: to its right, or below it when only that has
    // room; whole on the screen. It stays beside the drill window when that is moved or resized.
    void placeBeside(QWidget &drillWindow);

    void drillStarted();
    void drillFinished(const drill::DrillState &state);
    void choicesChanged(int operation, int level);

signals:
    void printRequested(int operation, int level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    records::RecordStore *store(); // opens the file on first use or after a failure; null if it cannot
    void showMessage(const QString &text, bool problem);
    // Runs work on the store; a StoreError is shown in the window, not raised. False on failure.
    template <typename Work>
    bool useStore(Work &&work);

    void reloadChildren(std::optional<qint64> choose);
    void addChild();
    void childChosen();
    void saveFinished();
    void refresh();
    void exportCsv();
    void deleteChild();
    std::optional<qint64> chosenChild() const;
    // The chosen child's newest drill in the shown mode that the file has not taken yet.
    std::optional<records::DrillResult> unsavedLast(std::optional<qint64> child) const;

    records::DrillTimer m_timer;
    QString m_storePath;
    std::unique_ptr<records::RecordStore> m_store;
    int m_operation = 0;
    int m_level = 0;
    struct Unsaved {
        qint64 childId;
        records::DrillResult result;
    };
    QList<Unsaved> m_unsaved; // finished drills waiting for the file to take them
    // The last drill finished while no name was chosen: shown, never filed.
    std::optional<records::DrillResult> m_finishedWithoutName;

    QComboBox *m_children = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_addChild = nullptr;
    QLabel *m_mode = nullptr;
    QLabel *m_lastTime = nullptr;
    QLabel *m_bestTime = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_celebration = nullptr;
    TimeChart *m_chart = nullptr;
    QLabel *m_lastMissed = nullptr;
    QLabel *m_mostMissed = nullptr;
    QLabel *m_message = nullptr; // a problem with the file, or what was done (the export)
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_delete = nullptr;
};
