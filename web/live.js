// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The server's live channel: the teacher's starts and whether the class's database is reachable.
// It connects again after a dropped connection, a little later each time, up to a few seconds.

const FirstDelayMs = 500;
const LongestDelayMs = 5000;

export function listenLive({ onStart, onDatabase }) {
    let delay = FirstDelayMs;
    const connect = () => {
        const address = new URL('api/live', location.href);
        address.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
        const socket = new WebSocket(address);
        socket.addEventListener('open', () => { delay = FirstDelayMs; });
        socket.addEventListener('message', event => {
            let message;
            try {
                message = JSON.parse(event.data);
            } catch {
                return;
            }
            if (message.type === 'start')
                onStart(message);
            else if (message.type === 'database')
                onDatabase(message.reachable === true);
        });
        socket.addEventListener('close', () => {
            setTimeout(connect, delay);
            delay = Math.min(delay * 2, LongestDelayMs);
        });
    };
    connect();
}
