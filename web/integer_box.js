// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The box the desktop shows for a text that is no integer: titled Pelmora, the message with a
// full stop, one OK. Modal: the page takes no input while it is open. Closing gives the focus
// back to the box that had it.

export class IntegerBox {
    constructor(dialog) {
        this.dialog = dialog;
        this.message = dialog.querySelector('.message');
        this.returnFocus = null;
        dialog.querySelector('button').addEventListener('click', () => dialog.close());
        dialog.addEventListener('close', () => this.returnFocus?.focus());
    }

    show(message, returnFocus) {
        this.message.textContent = `${message}.`;
        this.returnFocus = returnFocus;
        this.dialog.showModal();
    }

    get open() {
        return this.dialog.open;
    }
}
