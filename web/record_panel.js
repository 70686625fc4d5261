// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Beside the grid, as the record window shows it: the child's name, the running time, めあて,
// and at the end the time beside the best with what the child is told.

export function durationText(ms) {
    const tenths = Math.floor(ms / 100);
    const seconds = String(Math.floor(tenths / 10) % 60).padStart(2, '0');
    return `${Math.floor(tenths / 600)}:${seconds}.${tenths % 10}`;
}

// The celebration, or how far the best still is, by the times as they are shown (in tenths).
export function finishText(durationMs, before) {
    if (before.count === 0)
        return 'はじめての きろく!';
    if (durationMs < (before.bestMs ?? 0))
        return 'しんきろく!';
    const behindTenths = Math.floor(durationMs / 100) - Math.floor((before.bestMs ?? 0) / 100);
    if (behindTenths <= 0)
        return 'ベストと おなじ!';
    return `ベストまで あと ${Math.floor(behindTenths / 10)}.${behindTenths % 10} びょう`;
}

export class RecordPanel {
    constructor(elements) {
        this.elements = elements;
        this.startedAt = null;
        this.hideTime = false;
        this.ticker = null;
    }

    showChild(child) {
        this.elements.name.textContent = child.name;
        this.setHideTime(child.hideTime);
    }

    setHideTime(hide) {
        this.hideTime = hide;
        this.elements.hideTime.checked = hide;
        this.tick();
    }

    showMode(mode) {
        this.elements.target.textContent = mode?.targetMs ? `めあて ${durationText(mode.targetMs).slice(0, -2)}` : '';
    }

    started() {
        this.startedAt = performance.now();
        this.elements.finalTime.textContent = '';
        this.elements.finalBest.textContent = '';
        this.elements.celebration.textContent = '';
        clearInterval(this.ticker);
        this.ticker = setInterval(() => this.tick(), 100);
        this.tick();
    }

    // The drill's time in milliseconds; the running time stops at it.
    finished(before) {
        const durationMs = Math.max(1, Math.round(performance.now() - this.startedAt));
        clearInterval(this.ticker);
        this.startedAt = null;
        this.elements.time.textContent = durationText(durationMs); // the final time, even when hidden
        const best = before.bestMs === null ? durationMs : Math.min(before.bestMs, durationMs);
        this.elements.finalTime.textContent = durationText(durationMs);
        this.elements.finalBest.textContent = `ベスト ${durationText(best)}`;
        this.elements.celebration.textContent = finishText(durationMs, before);
        return durationMs;
    }

    tick() {
        if (this.startedAt === null)
            return;
        this.elements.time.textContent = this.hideTime ? '-:--.-' : durationText(performance.now() - this.startedAt);
    }
}
