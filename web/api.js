// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class server's answers, as the page needs them. A server or database out of reach is an
// Unreachable error; any other refusal a RefusedError with its status.

export class Unreachable extends Error {}
export class RefusedError extends Error {
    constructor(status) {
        super(`refused ${status}`);
        this.status = status;
    }
}

async function request(path, options = {}) {
    let response;
    try {
        response = await fetch(path, { cache: 'no-store', ...options });
    } catch {
        throw new Unreachable();
    }
    if (response.status === 503 || response.status === 502 || response.status === 504)
        throw new Unreachable();
    if (!response.ok)
        throw new RefusedError(response.status);
    return response;
}

function json(body) {
    return { headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) };
}

export async function readClass() {
    return (await (await request('api/class')).json()).children;
}

export async function readChild(id) {
    return (await request(`api/children/${encodeURIComponent(id)}`)).json();
}

export async function writeHideTime(id, hideTime) {
    await request(`api/children/${encodeURIComponent(id)}/settings`, { method: 'PUT', ...json({ hideTime }) });
}

// A drill of the child begun or ended here: the teacher's table shows who is playing.
export async function writePlaying(id, playing) {
    await request(`api/children/${encodeURIComponent(id)}/playing`, { method: 'PUT', ...json({ playing }) });
}

// Resolves with the status (201 filed now, 200 already there).
export async function sendDrill(drill) {
    return (await request('api/drills', { method: 'POST', ...json(drill) })).status;
}
