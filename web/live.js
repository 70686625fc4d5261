// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The server's live channel: the teacher's starts and whether the class's database is reachable.
// It connects again after a dropped connection, a little later each time, up to a few seconds.
// The body's data-live ("open", "closed") and data-start-heard (the last start's id, taken or not)
// tell whoever watches the page, as the tests do, where the channel stands.

const FirstDelayMs = 500;
const LongestDelayMs = 5000;

export function listenLive({ onStart, onDatabase }) {
    let delay = FirstDelayMs;
    const connect = () => {
        const address = new URL('api/live', location.href);
        address.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
        const socket = new WebSocket(address);
        socket.addEventListener('open', () => {
            delay = FirstDelayMs;
            document.body.dataset.live = 'open';
        });
        socket.addEventListener('message', event => {
            let message;
            try {
                message = JSON.parse(event.data);
            } catch {
                return;
            }
            if (message.type === 'start') {
                onStart(message);
                document.body.dataset.startHeard = String(message.id);
            }
            else if (message.type === 'database')
                onDatabase(message.reachable === true);
        });
        socket.addEventListener('close', () => {
            document.body.dataset.live = 'closed';
            setTimeout(connect, delay);
            delay = Math.min(delay * 2, LongestDelayMs);
        });
    };
    connect();
}
