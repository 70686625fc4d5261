// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The drill window's boxes by number, Edit1 to Edit123: Edit1 the corner, Edit2..11 the column
// headers, Edit12..21 the row headers, Edit22..121 the answer cells, Edit122 the status line,
// Edit123 the score line.

inline constexpr int CornerBox = 1;
constexpr int columnHeaderBox(int c) { return 1 + c; }
constexpr int rowHeaderBox(int r) { return 11 + r; }
constexpr int cellBox(int k) { return 21 + k; }
inline constexpr int StatusBox = 122;
inline constexpr int ScoreBox = 123;
inline constexpr int BoxCount = 123;
