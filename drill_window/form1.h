// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The drill window: the grid of 121 boxes, the choices, the status and score lines, the picture
// and the three buttons, at fixed places scaled once to the screen. It owns the one drill state,
// implements the DrillView on its controls and routes its events to the drill commands.

#include "drill/drill_state.h"
#include "drill/drill_view.h"
#include "drill/random_source.h"
#include "drill_window/box_numbers.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class DrillAccessibility;
class HelpViewer;
class RadioGroup;
class ScreenScaling;
namespace media { class SoundPlayer; }

class TForm1 : public QWidget, public drill::DrillView {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Puts the window at its place and size and shows it as the active window.
    void showAtStart();

    QLineEdit *edit(int number) const { return m_edits[std::size_t(number)]; }
    const drill::DrillState &state() const { return m_state; }
    HelpViewer *helpViewer() const { return m_helpViewer; }
    int chosenOperation() const;
    int chosenLevel() const;
    // The sheet number every start from now on draws; none for the clock's choice.
    void setSheet(std::optional<std::uint32_t> seed) { m_random.sheet = seed; }
    std::optional<std::uint32_t> sheet() const { return m_random.sheet; }
    // The sheet number of the drill on the grid: the one that draws it again.
    std::uint32_t drillSeed() const { return m_random.startSeed; }
    // Another's start (a teacher's for the whole class): the choices set as a click sets them, then
    // the start button's command, drawing this sheet if one is given (only for this start), with
    // the window brought to the front for typing. A choice the window does not offer starts nothing.
    void startDrill(int operation, int level, std::optional<std::uint32_t> sheet);

    // DrillView
    void SetStatusText(const std::string &text) override;
    void SetScoreText(const std::string &text) override;
    void SetCornerText(const std::string &text) override;
    void SetColumnHeaderText(int c, const std::string &text) override;
    void SetRowHeaderText(int r, const std::string &text) override;
    void SetColumnHeaderColour(int c, drill::Colour colour) override;
    void SetRowHeaderColour(int r, drill::Colour colour) override;
    void SetCellText(int k, const std::string &text) override;
    std::string GetCellText(int k) override;
    void SetCellColour(int k, drill::Colour colour) override;
    void FocusCell(int k) override;
    void ShowPicture(const std::string &fileName) override;
    void PlaySound(const std::string &fileName) override;

signals:
    // A start command has run (even one stopped by its picture).
    void drillStarted();
    // The Enter that ended a drill has run (even one stopped by the reward picture or sound).
    void drillFinished(const drill::DrillState &state);
    // The operation or level chosen has changed.
    void choicesChanged(int operation, int level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Event handlers.
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void EditKeyDown(int k, int key); // the one handler of all hundred answer cells

    void buildControls(const ScreenScaling &scaling);
    // designRoomBottom: where the next control below begins, at 120 dpi.
    QLineEdit *buildBox(int number, QWidget *parent, const QRect &designRect, int designRoomBottom,
                        const ScreenScaling &scaling);
    void setTabOrder();
    QSize clientSizeInside(QSize frame) const;
    void setPicture(const QImage &picture);
    void setBoxText(int number, const std::string &text);
    void setBoxColour(int number, drill::Colour colour);

    drill::DrillState m_state;
    drill::RandomSource m_random;

    QScrollArea *m_scrollArea = nullptr;
    QFrame *Panel1 = nullptr;
    std::array<QLineEdit *, BoxCount + 1> m_edits{}; // Edit1..Edit123; slot 0 unused
    QFrame *Panel2 = nullptr;
    RadioGroup *RadioGroup1 = nullptr;
    RadioGroup *RadioGroup2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Image1 = nullptr;
    media::SoundPlayer *MediaPlayer1 = nullptr;
    QPushButton *Button3 = nullptr;
    HelpViewer *m_helpViewer = nullptr;
    std::unique_ptr<DrillAccessibility> m_accessibility;
    bool m_choosing = false; // both choices are set at once: one choicesChanged for the two
};
