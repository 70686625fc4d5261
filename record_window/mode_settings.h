// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What is kept for a child: in each mode today's sheet and the target time (two fields), and
// whether the running time is hidden (the running time's box). Read when the child or the mode
// changes, and written as they are edited.

#include "records/store.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class RunningTime;
class StoreAccess;

class ModeSettings : public QWidget {
    Q_OBJECT
public:
    ModeSettings(StoreAccess &access, RunningTime &runningTime, QWidget *parent);
    ~ModeSettings() override;

    // The child's settings for the mode into the fields, and today's sheet said; only when the
    // child or the mode has changed since the last time.
    void load(std::optional<qint64> child, int operation, int level);
    void forget(); // read again at the next load
    // Forgets the settings when the store's differ from those shown (another computer changed them).
    void forgetChanged(records::Store &store);

    // The edits, kept for the child and the mode.
    void keepHideTime(std::optional<qint64> child);
    void keepTarget(std::optional<qint64> child, int operation, int level);
    void keepSheet(std::optional<qint64> child, int operation, int level);

    void setFieldsEnabled(bool enabled); // the captions stay as they are
    // Today's sheet as typed; none when empty or not a sheet number.
    std::optional<std::uint32_t> todaysSheet() const;

signals:
    void targetEdited();
    void sheetEdited();
    void said(const QString &text, bool problem);
    void kept(); // an edit was written: a message about an earlier one may go
    void sheetChosen(std::optional<std::uint32_t> sheet); // none for the clock's

private:
    struct Key {
        std::optional<qint64> child;
        int operation = -1, level = -1;
        bool operator==(const Key &) const = default;
    };

    StoreAccess &m_access;
    RunningTime &m_runningTime;
    std::optional<Key> m_loadedFor;
    records::ChildSettings m_loadedChild; // as read for m_loadedFor
    records::ModeSetting m_loadedMode;
    QLineEdit *m_sheet = nullptr;
    QLineEdit *m_target = nullptr;
};
