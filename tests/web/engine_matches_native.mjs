// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's engine (drill/ built to WebAssembly) against the native one: the same script of
// starts and typed answers played on both must make the same DrillView calls, in the same
// order, with the same texts and colours, the same errors and the same scores.
//   node engine_matches_native.mjs WEB_FOLDER ENGINE_TRACE_PROGRAM

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [webFolder, traceProgram] = process.argv.slice(2);
const { default: createEngine } = await import(pathToFileURL(path.join(webFolder, 'engine.js')));
// Under Node the loader would fetch() a file path: it is handed the bytes.
const engine = await createEngine({ wasmBinary: fs.readFileSync(path.join(webFolder, 'engine.wasm')) });

// "#A6CAF0", as the page gets a colour, in engine_trace's form: "166,202,240".
const components = css => [1, 3, 5].map(at => parseInt(css.slice(at, at + 2), 16)).join(',');

// Plays a script on the wasm engine, printing what engine_trace prints.
function playInWasm(script) {
    const out = [];
    const cells = new Map();
    const View = engine.DrillView.extend('DrillView', {
        SetStatusText: t => out.push(`status ${t}`),
        SetScoreText: t => out.push(`score ${t}`),
        SetCornerText: t => out.push(`corner ${t}`),
        SetColumnHeaderText: (c, t) => out.push(`colText ${c} ${t}`),
        SetRowHeaderText: (r, t) => out.push(`rowText ${r} ${t}`),
        SetColumnHeaderColour: (c, x) => out.push(`colColour ${c} ${components(x)}`),
        SetRowHeaderColour: (r, x) => out.push(`rowColour ${r} ${components(x)}`),
        SetCellText: (k, t) => { cells.set(k, t); out.push(`cellText ${k} ${t}`); },
        GetCellText: k => { out.push(`get ${k} `); return cells.get(k) ?? ''; },
        SetCellColour: (k, x) => out.push(`cellColour ${k} ${components(x)}`),
        FocusCell: k => out.push(`focus ${k} `),
        ShowPicture: f => out.push(`picture ${f}`),
        PlaySound: f => out.push(`sound ${f}`),
    });
    const view = new View();
    let drill = new engine.Drill();
    for (const line of script) {
        const [command, a, b, c] = line.split(' ');
        let error = '';
        if (command === 'new') {
            drill.delete();
            drill = new engine.Drill();
            cells.clear();
        } else if (command === 'start') {
            error = drill.start(view, Number(a), Number(b), Number(c));
        } else {
            const k = Number(a);
            cells.set(k, line.slice(`enter ${k} `.length));
            error = drill.enter(view, k);
        }
        if (error)
            out.push(`error ${error}`);
        out.push(`state ${drill.score()} ${drill.finished() ? 1 : 0} ${drill.startSeed()}`);
    }
    drill.delete();
    view.delete();
    return out;
}

function playNatively(script) {
    const text = execFileSync(traceProgram, { input: script.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
    return text.split('\n').slice(0, -1);
}

// The right answer of every cell of a mode and sheet, from the grid the engine draws.
function rightAnswers(operation, level, sheet) {
    const noView = engine.DrillView.extend('DrillView', {
        SetStatusText() {}, SetScoreText() {}, SetCornerText() {}, SetColumnHeaderText() {}, SetRowHeaderText() {},
        SetColumnHeaderColour() {}, SetRowHeaderColour() {}, SetCellText() {}, GetCellText: () => '',
        SetCellColour() {}, FocusCell() {}, ShowPicture() {}, PlaySound() {},
    });
    const view = new noView();
    const drill = new engine.Drill();
    drill.start(view, operation, level, sheet);
    const combine = [(l, t) => l + t, (l, t) => l - t, (l, t) => l * t][operation];
    const answers = [];
    for (let k = 1; k <= 100; ++k)
        answers[k] = combine(drill.rowNumber(Math.floor((k - 1) / 10) + 1), drill.columnNumber((k - 1) % 10 + 1));
    drill.delete();
    view.delete();
    return answers;
}

const Modes = [[0, 0], [0, 1], [1, 0], [1, 1], [2, 0], [2, 1]];
const Sheets = [0, 1, 4242, 12345, 86399999, 4294967295];
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

function playAll(operation, level, sheet, order, wrongAt = new Set()) {
    const right = rightAnswers(operation, level, sheet);
    const script = ['new', `start ${operation} ${level} ${sheet}`];
    for (const k of order) {
        if (wrongAt.has(k))
            script.push(`enter ${k} ${right[k] + 1}`);
        script.push(`enter ${k} ${right[k]}`);
    }
    return script;
}

// Each row: a name and the script it plays.
const cases = [
    ['every mode draws the same grid over many sheets', Modes.flatMap(([o, l]) =>
        [...Sheets, ...range(2, 300).map(i => i * 7919)].flatMap(sheet => ['new', `start ${o} ${l} ${sheet}`]))],
    ['a whole drill in order in every mode, the sound in cell 100', Modes.flatMap(([o, l]) =>
        playAll(o, l, 4242 + o * 10 + l, range(1, 100)))],
    ['wrong answers before right ones lower the score', Modes.flatMap(([o, l]) =>
        playAll(o, l, 777 + l, range(1, 100), new Set([1, 2, 37, 99, 100])))],
    ['ending in a cell other than 100 shows the end without the sound', Modes.flatMap(([o, l]) =>
        playAll(o, l, 31337, [100, ...range(1, 99)]))],
    ['texts that are no integer and texts that are', (() => {
        const right = rightAnswers(0, 0, 12345);
        const texts = ['', '１２', ' ', '12 ', '1 2', '- 12', '-$C', '99999999999', '\t5', 'abc', 'ｘ１',
                       `  ${right[1]}`, `+${right[2]}`, `00${right[3]}`, `$${right[4].toString(16)}`,
                       `0x${right[5].toString(16)}`, `X${right[6].toString(16).toUpperCase()}`, '-0', '2147483648'];
        return ['new', 'start 0 0 12345', ...texts.map((t, i) => `enter ${(i % 9) + 1} ${t}`)];
    })()],
    ['Enter before any start', ['new', 'enter 1 0', 'enter 2 5', 'enter 2 0', 'enter 100 0', 'enter 50 ']],
    ['out of order, answered cells and Enter after the end', (() => {
        const right = rightAnswers(2, 1, 99);
        const script = ['new', 'start 2 1 99', `enter 50 ${right[50]}`, `enter 50 ${right[50]}`, `enter 3 ${right[3] + 2}`,
                        `enter 50 ${right[50]}`];
        for (const k of range(1, 100))
            script.push(`enter ${k} ${right[k]}`);
        script.push(`enter 100 ${right[100]}`, `enter 37 ${right[37]}`, 'enter 12 x', 'start 2 1 99', `enter 1 ${right[1]}`);
        return script;
    })()],
];

let failures = 0;
for (const [name, script] of cases) {
    const native = playNatively(script);
    const wasm = playInWasm(script);
    const first = native.findIndex((line, i) => line !== wasm[i]);
    if (first === -1 && native.length === wasm.length && native.length > 0) {
        console.log(`ok - ${name} (${script.length} commands, ${native.length} calls)`);
        continue;
    }
    ++failures;
    const at = first === -1 ? Math.min(native.length, wasm.length) : first;
    console.log(`not ok - ${name}: call ${at + 1} differs\n  native: ${native[at]}\n  wasm:   ${wasm[at]}`);
}
process.exit(failures === 0 ? 0 : 1);
