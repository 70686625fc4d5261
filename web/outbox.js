// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Never lost, never twice: a finished drill goes into the browser's IndexedDB under its UUID
// first, then to the server; it leaves the browser only when the server has answered that it is
// filed (201, or 200 for one it already had), or refused it for good (another 4xx). While the
// server or its database cannot be reached it waits, through reloads, and is tried again.

import { RefusedError, sendDrill } from './api.js';

const DatabaseName = 'pelmora';
const StoreName = 'outbox';
const RetryMs = 3000;

function promised(request) {
    return new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

function openDatabase() {
    const request = indexedDB.open(DatabaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(StoreName, { keyPath: 'id' });
    return promised(request);
}

export class Outbox {
    // onWaiting(bool): whether drills are waiting for the server.
    constructor(onWaiting) {
        this.onWaiting = onWaiting;
        this.database = openDatabase();
        this.sending = null;
        this.again = false;
        this.retry = null;
    }

    async store(mode, callback) {
        const database = await this.database;
        const transaction = database.transaction(StoreName, mode);
        const result = callback(transaction.objectStore(StoreName));
        await new Promise((resolve, reject) => {
            transaction.oncomplete = resolve;
            transaction.onerror = () => reject(transaction.error);
            transaction.onabort = () => reject(transaction.error);
        });
        return result ? result.result : undefined;
    }

    // Keeps the drill (with finishedAt, the browser's clock at its end), then sends what waits.
    async add(drill) {
        await this.store('readwrite', store => store.put(drill));
        await this.send();
    }

    waiting() {
        return this.store('readonly', store => store.getAll());
    }

    // One sending at a time; a call meanwhile sends once more after it.
    send() {
        if (this.sending) {
            this.again = true;
            return this.sending;
        }
        this.sending = this.sendAll().finally(() => {
            this.sending = null;
            if (this.again) {
                this.again = false;
                this.send();
            }
        });
        return this.sending;
    }

    async sendAll() {
        clearTimeout(this.retry);
        let unreachable = false;
        for (const drill of await this.waiting()) {
            const { finishedAt, ...body } = drill;
            body.ageMs = Math.max(0, Date.now() - finishedAt);
            try {
                await sendDrill(body);
            } catch (error) {
                // A 4xx is final: the drill can never be taken. Anything else may pass later, and
                // so may a 429 (too many of this browser's requests waiting) or a 408.
                const refusedForGood = error instanceof RefusedError && error.status >= 400 && error.status < 500
                    && error.status !== 429 && error.status !== 408;
                if (!refusedForGood) {
                    unreachable = true;
                    break;
                }
            }
            await this.store('readwrite', store => store.delete(drill.id));
        }
        this.onWaiting(unreachable);
        if (unreachable)
            this.retry = setTimeout(() => this.send(), RetryMs);
    }
}
