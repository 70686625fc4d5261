// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class's page: the roster, then the chosen child's drill with its record beside it; the
// teacher's starts from the live channel; finished drills through the outbox.

import createEngine from './engine.js';
import { Unreachable, readChild, readClass, writeHideTime, writePlaying } from './api.js';
import { DrillPage } from './drill_page.js';
import { IntegerBox } from './integer_box.js';
import { listenLive } from './live.js';
import { attachNumberPad, isTouchDevice } from './number_pad.js';
import { Outbox } from './outbox.js';
import { RecordPanel } from './record_panel.js';
import { showRoster } from './roster.js';

const UnreachableText = 'サーバーに つながりません';
const WaitingText = 'サーバーに つながりません: あとで おくります';
const RetryMs = 3000;
const TakenStartsKey = 'pelmora.takenStarts';

const byId = id => document.getElementById(id);
const notice = byId('notice');

function say(text) {
    notice.textContent = text;
    notice.hidden = text === '';
}

// A version 4 UUID from the browser's random source, which a page served over plain http on the
// school's network has too (crypto.randomUUID needs a secure origin).
function newUuid() {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    const hex = [...bytes].map(b => b.toString(16).padStart(2, '0')).join('');
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// The teacher's starts a child took in this browser: kept through a reload, by child, so that
// two children on two tabs of one browser each take the start. A school's classes share the
// browser's storage, and their children's numbers: the key names the class's folder too.
function takenStartsKey(childId) {
    const folder = new URL('.', location.href).pathname;
    return folder === '/' ? `${TakenStartsKey}.${childId}` : `${TakenStartsKey}.${folder}${childId}`;
}

function takenStarts(childId) {
    try {
        return new Set(JSON.parse(localStorage.getItem(takenStartsKey(childId)) ?? '[]'));
    } catch {
        return new Set();
    }
}

function rememberStart(childId, id) {
    const taken = [...takenStarts(childId), id].slice(-50);
    localStorage.setItem(takenStartsKey(childId), JSON.stringify(taken));
}

function chosen(name) {
    return Number(document.querySelector(`input[name="${name}"]:checked`).value);
}

function choose(name, value) {
    const radio = document.querySelector(`input[name="${name}"][value="${value}"]`);
    if (radio)
        radio.checked = true;
}

class ClassPage {
    constructor(engine) {
        this.child = null;
        this.drillsStarted = 0;
        this.unreachable = false;
        this.waiting = false;
        this.outbox = new Outbox(waiting => {
            this.waiting = waiting;
            this.showNotice();
        });
        this.record = new RecordPanel({
            name: byId('child-name'), time: byId('running-time'), hideTime: byId('hide-time'), target: byId('target'),
            finalTime: byId('final-time'), finalBest: byId('final-best'), celebration: byId('celebration'),
        });
        const touch = isTouchDevice();
        this.drill = new DrillPage(engine, {
            grid: byId('grid'), status: byId('status'), score: byId('score'), picture: byId('picture'),
            verdict: byId('verdict'),
        }, new IntegerBox(byId('integer-box')), {
            touch,
            onStarted: figures => this.started(figures),
            onFinished: figures => this.finished(figures),
        });
        if (touch)
            attachNumberPad(byId('pad'), key => this.drill.typeKey(key));
        this.drill.view.SetStatusText('じゅんびOK?');
        byId('start').addEventListener('click', () => this.startDrill(chosen('operation'), chosen('level'), null));
        for (const radio of document.querySelectorAll('input[type="radio"]'))
            radio.addEventListener('change', () => this.record.showMode(this.mode(chosen('operation'), chosen('level'))));
        byId('hide-time').addEventListener('change', event => this.changeHideTime(event.target.checked));
    }

    showNotice() {
        say(this.waiting ? WaitingText : this.unreachable ? UnreachableText : '');
    }

    async showRoster() {
        for (;;) {
            try {
                const children = await readClass();
                this.unreachable = false;
                this.showNotice();
                showRoster(byId('roster'), children, child => this.chooseChild(child.id));
                document.body.dataset.ready = 'roster';
                return;
            } catch (error) {
                if (!(error instanceof Unreachable))
                    throw error;
                this.unreachable = true;
                this.showNotice();
                await new Promise(resolve => setTimeout(resolve, RetryMs));
            }
        }
    }

    async chooseChild(id) {
        try {
            this.child = await readChild(id);
        } catch (error) {
            if (!(error instanceof Unreachable))
                return this.showRoster(); // the child is no longer in the class: the list as it is now
            this.unreachable = true;
            this.showNotice();
            return;
        }
        this.unreachable = false;
        this.showNotice();
        this.record.showChild(this.child);
        this.record.showMode(this.mode(chosen('operation'), chosen('level')));
        byId('roster-view').hidden = true;
        byId('drill-view').hidden = false;
        document.body.dataset.ready = 'drill';
        this.drill.cells[1].focus();
    }

    mode(operation, level) {
        return this.child?.modes.find(m => m.operation === operation && m.level === level) ?? null;
    }

    // sheet: the teacher's sheet number; else the child's own for the mode, or the clock's grid.
    startDrill(operation, level, sheet) {
        this.drill.start(operation, level, sheet ?? this.mode(operation, level)?.sheet ?? null);
    }

    started(figures) {
        this.record.showMode(this.mode(figures.operation, figures.level));
        this.record.started();
        this.drillsStarted += 1;
        writePlaying(this.child.id, true).catch(() => {}); // only shown to the teacher: not kept to send later
    }

    // The teacher's table shows the child playing for an hour unless told the drill ended: told
    // again while the server is away, until it takes it or another drill here says it anew.
    async endPlaying(childId) {
        const drill = this.drillsStarted;
        for (;;) {
            try {
                return await writePlaying(childId, false);
            } catch (error) {
                if (!(error instanceof Unreachable))
                    return;
            }
            await new Promise(resolve => setTimeout(resolve, RetryMs));
            if (this.drillsStarted !== drill)
                return;
        }
    }

    async finished(figures) {
        const mode = this.mode(figures.operation, figures.level) ?? { count: 0, bestMs: null };
        const durationMs = this.record.finished({ count: mode.count ?? 0, bestMs: mode.bestMs ?? null });
        this.endPlaying(this.child.id);
        mode.count = (mode.count ?? 0) + 1;
        mode.bestMs = mode.bestMs === null || mode.bestMs === undefined ? durationMs : Math.min(mode.bestMs, durationMs);
        await this.outbox.add({ id: newUuid(), childId: this.child.id, ...figures, durationMs, finishedAt: Date.now() });
    }

    takeStart(start) {
        if (!this.child || this.drill.running || takenStarts(this.child.id).has(start.id))
            return;
        rememberStart(this.child.id, start.id);
        choose('operation', start.operation);
        choose('level', start.level);
        this.startDrill(start.operation, start.level, start.sheet ?? null);
    }

    async changeHideTime(hide) {
        this.record.setHideTime(hide);
        if (!this.child)
            return;
        this.child.hideTime = hide;
        try {
            await writeHideTime(this.child.id, hide);
        } catch {
            this.unreachable = true;
            this.showNotice();
        }
    }
}

async function main() {
    const page = new ClassPage(await createEngine());
    listenLive({
        onStart: start => page.takeStart(start),
        onDatabase: reachable => {
            if (reachable)
                page.outbox.send();
        },
    });
    page.outbox.send();
    await page.showRoster();
}

main();
