// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill engine as the class's page sees it through embind: one drill with its random source,
// the two commands, and the figures the page files at the end. The page implements DrillView in
// JavaScript. A platform error ends a command here, inside our own frames, and comes back as its
// message, so that no C++ exception ever crosses into the browser's code.

#include "drill/drill_commands.h"
#include "drill/problem.h"
#include "errors/platform_error.h"

#include <emscripten/bind.h>

#include <string>

namespace {

struct DrillViewWrapper : emscripten::wrapper<drill::DrillView> {
    EMSCRIPTEN_WRAPPER(DrillViewWrapper);

    void SetStatusText(const std::string &text) override { call<void>("SetStatusText", text); }
    void SetScoreText(const std::string &text) override { call<void>("SetScoreText", text); }
    void SetCornerText(const std::string &text) override { call<void>("SetCornerText", text); }
    void SetColumnHeaderText(int c, const std::string &text) override { call<void>("SetColumnHeaderText", c, text); }
    void SetRowHeaderText(int r, const std::string &text) override { call<void>("SetRowHeaderText", r, text); }
    void SetColumnHeaderColour(int c, drill::Colour colour) override
    {
        call<void>("SetColumnHeaderColour", c, hexOf(colour));
    }
    void SetRowHeaderColour(int r, drill::Colour colour) override { call<void>("SetRowHeaderColour", r, hexOf(colour)); }
    void SetCellText(int k, const std::string &text) override { call<void>("SetCellText", k, text); }
    std::string GetCellText(int k) override { return call<std::string>("GetCellText", k); }
    void SetCellColour(int k, drill::Colour colour) override { call<void>("SetCellColour", k, hexOf(colour)); }
    void FocusCell(int k) override { call<void>("FocusCell", k); }
    void ShowPicture(const std::string &fileName) override { call<void>("ShowPicture", fileName); }
    void PlaySound(const std::string &fileName) override { call<void>("PlaySound", fileName); }

    // A colour reaches the page as CSS writes it: "#A6CAF0".
    static std::string hexOf(drill::Colour colour)
    {
        static constexpr char Digits[] = "0123456789ABCDEF";
        std::string text = "#";
        for (const std::uint8_t part : {colour.red, colour.green, colour.blue}) {
            text += Digits[part >> 4];
            text += Digits[part & 0xF];
        }
        return text;
    }
};

class Drill {
public:
    // sheet < 0: the clock chooses the grid, as a start without a sheet number does.
    std::string start(drill::DrillView &view, int operationIndex, int levelIndex, double sheet)
    {
        if (sheet >= 0)
            m_random.sheet = std::uint32_t(sheet);
        else
            m_random.sheet.reset();
        return guarded([&] { StartDrill(m_state, m_random, view, operationIndex, levelIndex); });
    }
    // The message of the error that ended the command, or empty.
    std::string enter(drill::DrillView &view, int k)
    {
        return guarded([&] { EnterAnswer(m_state, view, k); });
    }

    double startSeed() const { return m_random.startSeed; }
    int operation() const { return drill::OperationOfMode(m_state.DrillMode); }
    int level() const { return drill::LevelOfMode(m_state.DrillMode); }
    int score() const { return m_state.Score; }
    bool finished() const { return m_state.FinishedFlag == 1; }
    int rowNumber(int r) const { return m_state.RowNums[r]; }
    int columnNumber(int c) const { return m_state.ColNums[c]; }
    int cellState(int k) const { return m_state.CellState[k]; }

private:
    template <typename Command>
    static std::string guarded(Command command)
    {
        try {
            command();
        } catch (const PlatformError &error) {
            return error.message();
        } catch (const std::exception &error) {
            return error.what();
        }
        return {};
    }

    drill::DrillState m_state = [] {
        drill::DrillState state;
        drill::InitState(state);
        return state;
    }();
    drill::RandomSource m_random;
};

} // namespace

EMSCRIPTEN_BINDINGS(pelmora_drill)
{
    using namespace emscripten;
    class_<drill::DrillView>("DrillView").allow_subclass<DrillViewWrapper>("DrillViewWrapper");
    class_<Drill>("Drill")
        .constructor<>()
        .function("start", &Drill::start)
        .function("enter", &Drill::enter)
        .function("startSeed", &Drill::startSeed)
        .function("operation", &Drill::operation)
        .function("level", &Drill::level)
        .function("score", &Drill::score)
        .function("finished", &Drill::finished)
        .function("rowNumber", &Drill::rowNumber)
        .function("columnNumber", &Drill::columnNumber)
        .function("cellState", &Drill::cellState);
    constant("cellCount", drill::CellCount);
    constant("headerCount", drill::HeaderCount);
    constant("missed", drill::Missed);
    constant("rightLater", drill::RightLater);
}
