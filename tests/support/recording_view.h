// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A DrillView that records every call as one line of text, for comparing call sequences.

#include "drill/drill_view.h"

#include <QString>
#include <QStringList>

#include <map>

// Turns what the drill code tells its view into lines in one shared list, oldest first, each a
// keyword, then a number where the call has one, then the text or colour name. Reading a cell is
// the exception: it adds no line and answers from a map that the test fills beforehand.
class RecordingView : public drill::DrillView {
public:
    QStringList calls;
    std::map<int, std::string> cellTexts; // what GetCellText answers

    // Colours without a name here all become "other", so a comparison can't tell them apart.
    static QString name(drill::Colour colour)
    {
        if (colour == drill::White) return "white";
        if (colour == drill::SkyBlue) return "skyblue";
        if (colour == drill::MoneyGreen) return "green";
        return "other";
    }

    void SetStatusText(const std::string &text) override { record("status", text); }
    void SetScoreText(const std::string &text) override { record("score", text); }
    void SetCornerText(const std::string &text) override { record("corner", text); }
    void SetColumnHeaderText(int c, const std::string &text) override { record("colText", c, text); }
    void SetRowHeaderText(int r, const std::string &text) override { record("rowText", r, text); }
    void SetColumnHeaderColour(int c, drill::Colour colour) override
    {
        calls << QString("col %1 %2").arg(c).arg(name(colour));
    }
    void SetRowHeaderColour(int r, drill::Colour colour) override
    {
        calls << QString("row %1 %2").arg(r).arg(name(colour));
    }
    void SetCellText(int k, const std::string &text) override { record("cellText", k, text); }
    // Text set through SetCellText does not come back here; a cell missing from the map gets an
    // empty entry and reads as empty.
    std::string GetCellText(int k) override { return cellTexts[k]; }
    void SetCellColour(int k, drill::Colour colour) override
    {
        calls << QString("cell %1 %2").arg(k).arg(name(colour));
    }
    void FocusCell(int k) override { calls << QString("focus %1").arg(k); }
    void ShowPicture(const std::string &fileName) override { record("picture", fileName); }
    void PlaySound(const std::string &fileName) override { record("sound", fileName); }

private:
    void record(const char *what, const std::string &text)
    {
        // Trimming drops the space left by an empty text: clearing the status gives "status".
        calls << QString("%1 %2").arg(what, QString::fromStdString(text)).trimmed();
    }
    void record(const char *what, int n, const std::string &text)
    {
        // The text goes in last, so a "%1" inside it stays as it is. Row 3 with "7" gives "rowText
        // 3 7", with empty text "rowText 3".
        calls << QString("%1 %2 %3").arg(what).arg(n).arg(QString::fromStdString(text)).trimmed();
    }
};
