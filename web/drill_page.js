// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill on the page: the 121 boxes, and the engine's DrillView written on them. The engine
// (drill/ built to WebAssembly) draws, judges and scores; this file only shows what it is told
// and hands it the keys.

const HeaderCount = 10;
const CellCount = 100;
const Verdicts = new Set(['せいかい', 'ちがいます', 'こたえずみ']);
const CellDescriptions = new Map([[-1, 'まだ こたえて いません'], [0, 'ちがいました、もう いちど'],
                                  [1, 'なおして せいかい'], [2, 'せいかい']]);
const OperationNames = ['たし算', 'ひき算', '九九'];
const OperationSigns = ['＋', '－', '×'];
const PictureDescriptions = new Map([['mascot.bmp', 'マスコットの うさぎ'], ['maru1.bmp', 'はなまる']]);
const FullWidthDigits = /[０-９]/g;

function box(className, label) {
    const input = document.createElement('input');
    input.className = className;
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('aria-label', label);
    return input;
}

export class DrillPage {
    // elements: grid, status, score, picture, start, verdict; onStarted(drill) and
    // onFinished(drill) are told of a start and of every Enter that leaves the drill finished
    // for the first time; integerBox shows a text that is no integer.
    constructor(engine, elements, integerBox, { onStarted, onFinished, touch }) {
        this.engine = engine;
        this.elements = elements;
        this.integerBox = integerBox;
        this.onStarted = onStarted;
        this.onFinished = onFinished;
        this.drill = new engine.Drill();
        this.started = false;
        this.finishReported = false;
        this.cellInFocus = 1;
        this.enterAtCompositionEnd = 0;
        this.verdict = '';
        this.buildGrid(touch);
        this.view = this.makeView();
    }

    buildGrid(touch) {
        const grid = this.elements.grid;
        this.corner = box('corner', 'けいさん');
        this.columnHeaders = [];
        this.rowHeaders = [];
        this.cells = [];
        const readOnly = input => {
            input.readOnly = true;
            input.tabIndex = -1;
            input.classList.add('header');
            return input;
        };
        readOnly(this.corner).classList.replace('header', 'corner');
        grid.append(this.corner);
        for (let c = 1; c <= HeaderCount; ++c) {
            const header = readOnly(box('', `うえの かず、${c} れつ`));
            this.columnHeaders[c] = header;
            grid.append(header);
        }
        for (let r = 1; r <= HeaderCount; ++r) {
            const header = readOnly(box('', `ひだりの かず、${r} ぎょう`));
            this.rowHeaders[r] = header;
            grid.append(header);
            for (let c = 1; c <= HeaderCount; ++c) {
                const k = (r - 1) * HeaderCount + c;
                const cell = box('cell', `まだ はじまって いません、${r} ぎょう ${c} れつ`);
                cell.dataset.cell = String(k);
                // No system keyboard on a tablet (the page's pad types), digits on a phone's.
                cell.inputMode = touch ? 'none' : 'numeric';
                cell.enterKeyHint = 'enter';
                this.listen(cell, k);
                this.cells[k] = cell;
                grid.append(cell);
            }
        }
    }

    listen(cell, k) {
        cell.addEventListener('focus', () => { this.cellInFocus = k; });
        cell.addEventListener('keydown', event => {
            if (event.isComposing || event.keyCode === 229) {
                // The input method's Enter (its key may read "Process") commits what it holds;
                // the answer is judged once the committed text is in the box, as the desktop does.
                if (event.code === 'Enter' || event.code === 'NumpadEnter')
                    this.enterAtCompositionEnd = k;
                return;
            }
            if (event.key !== 'Enter')
                return;
            // The box opened by this Enter would take the same key's default action as its OK.
            event.preventDefault();
            this.enter(k);
        });
        // An input method left on in full-width mode types １２: what it commits is the digits the
        // child meant. Pasted text is left as it is, and is judged as it stands.
        cell.addEventListener('compositionend', () => {
            const start = cell.selectionStart;
            cell.value = cell.value.replace(FullWidthDigits, digit => String.fromCharCode(digit.charCodeAt(0) - 0xFEE0));
            cell.setSelectionRange(start, start);
            const pending = this.enterAtCompositionEnd;
            this.enterAtCompositionEnd = 0;
            if (pending === k)
                queueMicrotask(() => this.enter(k));
        });
    }

    makeView() {
        const page = this;
        const { status, score, picture } = this.elements;
        const Implementation = this.engine.DrillView.extend('DrillView', {
            SetStatusText(text) {
                status.value = text;
                if (Verdicts.has(text))
                    page.verdict = text;
            },
            SetScoreText(text) {
                score.value = text;
                if (text !== '')
                    page.verdict = `おしまい、${text}`;
            },
            SetCornerText(text) { page.corner.value = text; },
            SetColumnHeaderText(c, text) { page.columnHeaders[c].value = text; },
            SetRowHeaderText(r, text) { page.rowHeaders[r].value = text; },
            SetColumnHeaderColour(c, colour) { page.columnHeaders[c].style.backgroundColor = colour; },
            SetRowHeaderColour(r, colour) { page.rowHeaders[r].style.backgroundColor = colour; },
            SetCellText(k, text) { page.cells[k].value = text; },
            GetCellText(k) { return page.cells[k].value; },
            SetCellColour(k, colour) { page.cells[k].style.backgroundColor = colour; },
            FocusCell(k) {
                page.cells[k].focus();
                page.cells[k].select();
            },
            ShowPicture(fileName) {
                picture.src = fileName;
                picture.setAttribute('aria-description', PictureDescriptions.get(fileName) ?? '');
            },
            PlaySound(fileName) {
                const sound = new Audio(fileName);
                sound.play().catch(() => {}); // a page without sound plays on all the same
            },
        });
        return new Implementation();
    }

    get running() {
        return this.started && !this.drill.finished();
    }

    // sheet: a sheet number, or null for the clock's grid.
    start(operation, level, sheet) {
        this.verdict = '';
        const error = this.drill.start(this.view, operation, level, sheet ?? -1);
        this.started = true;
        this.finishReported = false;
        this.describeCells({ names: true });
        this.corner.setAttribute('aria-label', `けいさん ${OperationNames[operation] ?? ''}`.trim());
        if (error)
            this.integerBox.show(error, document.activeElement);
        this.onStarted?.(this.figures());
    }

    enter(k) {
        if (this.integerBox.open)
            return;
        this.verdict = '';
        const error = this.drill.enter(this.view, k);
        if (error) {
            this.integerBox.show(error, this.cells[k]);
            return;
        }
        this.describeCells();
        this.announce(this.verdict);
        if (this.started && this.drill.finished() && !this.finishReported) {
            this.finishReported = true;
            this.onFinished?.(this.figures());
        }
    }

    // Types into the cell that has (or last had) the focus, as the number pad does.
    typeKey(key) {
        const cell = this.cells[this.cellInFocus];
        if (key === 'enter') {
            this.enter(this.cellInFocus);
            return;
        }
        if (key === 'erase')
            cell.value = cell.value.slice(0, -1);
        else
            cell.value = cell.selectionStart === 0 && cell.selectionEnd === cell.value.length ? key : cell.value + key;
        cell.focus();
        cell.setSelectionRange(cell.value.length, cell.value.length);
    }

    // The cells' names change at a start, their descriptions as they are answered: only what
    // changed is written, so that an Enter costs a screen reader's tree one or two changes.
    describeCells({ names = false } = {}) {
        if (!this.started)
            return;
        const sign = OperationSigns[this.drill.operation()] ?? '';
        for (let k = 1; k <= CellCount; ++k) {
            const cell = this.cells[k];
            if (names) {
                const r = Math.floor((k - 1) / HeaderCount) + 1;
                const c = (k - 1) % HeaderCount + 1;
                cell.setAttribute('aria-label', `${this.drill.rowNumber(r)} ${sign} ${this.drill.columnNumber(c)}、${r} ぎょう ${c} れつ`);
            }
            const description = CellDescriptions.get(this.drill.cellState(k)) ?? '';
            if (names || cell.getAttribute('aria-description') !== description)
                cell.setAttribute('aria-description', description);
        }
    }

    // A new node each time, so that a reader speaks the same verdict twice in a row too.
    announce(text) {
        if (!text)
            return;
        const line = document.createElement('p');
        line.textContent = text;
        this.elements.verdict.replaceChildren(line);
    }

    // What the page files of the drill on screen.
    figures() {
        const missed = [];
        for (let k = 1; k <= CellCount; ++k) {
            const state = this.drill.cellState(k);
            if (state === this.engine.missed || state === this.engine.rightLater) {
                missed.push({ left: this.drill.rowNumber(Math.floor((k - 1) / HeaderCount) + 1),
                              top: this.drill.columnNumber((k - 1) % HeaderCount + 1) });
            }
        }
        return { operation: this.drill.operation(), level: this.drill.level(), score: this.drill.score(),
                 sheet: this.drill.startSeed(), missed };
    }
}
