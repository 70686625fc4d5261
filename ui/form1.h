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

#include <QWidget>

#include <array>
#include <memory>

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
    // Box numbers: Edit1 the corner, Edit2..11 the column headers, Edit12..21 the row headers,
    // Edit22..121 the answer cells, Edit122 the status line, Edit123 the score line.
    static constexpr int CornerBox = 1;
    static int columnHeaderBox(int c) { return 1 + c; }
    static int rowHeaderBox(int r) { return 11 + r; }
    static int cellBox(int k) { return 21 + k; }
    static constexpr int StatusBox = 122;
    static constexpr int ScoreBox = 123;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Puts the window at its place and size and shows it as the active window.
    void showAtStart();

    QLineEdit *edit(int number) const { return m_edits[std::size_t(number)]; }
    const drill::DrillState &state() const { return m_state; }
    HelpViewer *helpViewer() const { return m_helpViewer; }
    int chosenOperation() const;
    int chosenLevel() const;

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
    // For the record window: a start command has run (even one stopped by its picture), the Enter
    // that ended a drill has run (even one stopped by the reward picture or sound), a choice changed.
    void drillStarted();
    void drillFinished(const drill::DrillState &state);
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
    std::array<QLineEdit *, 124> m_edits{}; // Edit1..Edit123; slot 0 unused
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
};
