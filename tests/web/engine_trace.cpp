// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The native engine played from a script on standard input, every DrillView call printed as a
// line, so that the page's WebAssembly build can be compared with it call for call.
//   new                     a fresh drill, as a window has at creation
//   start OP LEVEL SHEET    the start command with that sheet number
//   enter K TEXT            TEXT typed into cell K (the rest of the line, maybe empty), then Enter

#include "drill/drill_commands.h"
#include "drill/problem.h"
#include "errors/platform_error.h"

#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// "166,202,240": the page's test reads the wasm engine's CSS colours back into the same form.
std::string componentsOf(drill::Colour colour)
{
    return std::to_string(colour.red) + ',' + std::to_string(colour.green) + ',' + std::to_string(colour.blue);
}

class PrintingView : public drill::DrillView {
public:
    std::map<int, std::string> cells;

    void SetStatusText(const std::string &text) override { print("status", text); }
    void SetScoreText(const std::string &text) override { print("score", text); }
    void SetCornerText(const std::string &text) override { print("corner", text); }
    void SetColumnHeaderText(int c, const std::string &text) override { print("colText", c, text); }
    void SetRowHeaderText(int r, const std::string &text) override { print("rowText", r, text); }
    void SetColumnHeaderColour(int c, drill::Colour colour) override { print("colColour", c, componentsOf(colour)); }
    void SetRowHeaderColour(int r, drill::Colour colour) override { print("rowColour", r, componentsOf(colour)); }
    void SetCellText(int k, const std::string &text) override
    {
        cells[k] = text;
        print("cellText", k, text);
    }
    std::string GetCellText(int k) override
    {
        print("get", k, "");
        return cells[k];
    }
    void SetCellColour(int k, drill::Colour colour) override { print("cellColour", k, componentsOf(colour)); }
    void FocusCell(int k) override { print("focus", k, ""); }
    void ShowPicture(const std::string &fileName) override { print("picture", fileName); }
    void PlaySound(const std::string &fileName) override { print("sound", fileName); }

private:
    static void print(const char *call, const std::string &text) { std::cout << call << ' ' << text << '\n'; }
    static void print(const char *call, int index, const std::string &text)
    {
        std::cout << call << ' ' << index << ' ' << text << '\n';
    }
};

} // namespace

int main()
{
    drill::DrillState state;
    drill::RandomSource random;
    PrintingView view;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "new") {
                state = {};
                drill::InitState(state);
                random = drill::RandomSource();
                view.cells.clear();
            } else if (command == "start") {
                int operation = 0, level = 0;
                long long sheet = 0;
                words >> operation >> level >> sheet;
                random.sheet = std::uint32_t(sheet);
                StartDrill(state, random, view, operation, level);
            } else if (command == "enter") {
                int k = 0;
                words >> k;
                std::string text;
                std::getline(words, text);
                view.cells[k] = text.empty() ? text : text.substr(1);
                EnterAnswer(state, view, k);
            } else {
                std::cerr << "engine_trace: unknown command '" << command << "'\n";
                return 2;
            }
        } catch (const PlatformError &error) {
            std::cout << "error " << error.message() << '\n';
        }
        std::cout << "state " << state.Score << ' ' << (state.FinishedFlag == 1 ? 1 : 0) << ' ' << random.startSeed << '\n';
    }
    return 0;
}
