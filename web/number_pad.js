// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The on-screen keys of a tablet without a keyboard: 0 to 9, けす and Enter. A key press never
// takes the focus from the answer cell, so the system keyboard never comes up.

export function attachNumberPad(pad, onKey) {
    pad.hidden = false;
    for (const button of pad.querySelectorAll('button')) {
        button.tabIndex = -1;
        button.addEventListener('pointerdown', event => event.preventDefault());
        button.addEventListener('mousedown', event => event.preventDefault());
        button.addEventListener('click', () => onKey(button.dataset.key));
    }
}

// A device whose main pointer is a finger: a tablet, or a touch Chromebook in tablet mode.
export function isTouchDevice() {
    return matchMedia('(pointer: coarse)').matches;
}
