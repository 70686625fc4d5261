// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's page, its class's name in its headings: signing in with the teacher's own login of the class's database, then the
// class table of a mode and a week as the teacher's window shows it, read again whenever the live
// channel says the class changed; めいぼを よみこむ, renames asked first; いっせい スタート, asked
// first; the week's CSV and the term's report for parents, the class's in one PDF or a PDF per
// child (the chosen child's, or every child's as files of their own). Every text the server
// sends is set as text, never as markup.

const byId = id => document.getElementById(id);
const SheetLargest = 4294967295;
const BadSheetText = 'シート ばんごうは 0 から 4294967295 まで です。';
const UnreadableText = 'クラスの きろくを よめません。よめるまで ためしつづけます。';
const RetryMs = 3000;
const HttpsNeededText = 'パスワードを おくるには https:// の アドレスで ひらいてください。';
const SignInTexts = {
    401: 'ログイン名か パスワードが ちがいます。',
    403: 'この ログインでは クラスを かえられません。せんせいの ログインで はいってください。',
    503: 'クラスの サーバーに つながりません。あとで ためしてください。',
};

const state = { className: null, modes: [], mode: { operation: 0, level: 0 }, week: '', live: null, reading: false,
                again: false };

function showMessage(text, problem) {
    const line = byId('message');
    line.textContent = text;
    line.classList.toggle('problem', problem);
}

function isoDay(date) {
    return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
}

function addDays(iso, days) {
    const [year, month, day] = iso.split('-').map(Number);
    return isoDay(new Date(year, month - 1, day + days));
}

async function post(path, body) {
    return fetch(path, { method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' },
                         body: JSON.stringify(body) });
}

// The class's name, as the server was told it, in each view's heading and the window's title;
// a server of one class names none.
async function readClassName() {
    try {
        const response = await fetch('api/teacher/class', { cache: 'no-store' });
        const answer = response.ok ? await response.json() : {};
        state.className = typeof answer.name === 'string' && answer.name !== '' ? answer.name : null;
    } catch {
        state.className = null;
    }
}

function showHeading(signingIn) {
    const named = text => (state.className === null ? text : `${state.className} の ${text}`);
    byId('sign-in-heading').textContent = named('せんせいの ページ');
    const heading = byId('class-heading');
    heading.textContent = named('クラスの きろく');
    heading.hidden = state.className === null;
    document.title = signingIn ? byId('sign-in-heading').textContent : heading.textContent;
}

function showSignIn(text = '') {
    showHeading(true);
    state.live?.close();
    state.live = null;
    byId('class-view').hidden = true;
    byId('sign-in-view').hidden = false;
    byId('sign-in-message').textContent = text;
    byId('password').value = '';
    byId('login').focus();
    document.body.dataset.ready = 'sign-in';
}

async function signIn(event) {
    event.preventDefault();
    const button = byId('sign-in-button');
    button.disabled = true;
    try {
        const response = await post('api/teacher/session', { login: byId('login').value, password: byId('password').value });
        if (response.status === 204)
            return showClass();
        let text = SignInTexts[response.status] ?? SignInTexts[503];
        if (response.status === 429)
            text = `まちがいが つづきました。${response.headers.get('Retry-After') ?? 60} びょう まってから ためしてください。`;
        else if (response.status === 403 && (await response.json().catch(() => ({}))).error === 'https needed')
            text = HttpsNeededText;
        showSignIn(text);
    } catch {
        showSignIn(SignInTexts[503]);
    } finally {
        button.disabled = false;
    }
}

function fillModes() {
    const select = byId('mode');
    if (select.options.length > 0)
        return;
    for (const mode of state.modes) {
        const option = document.createElement('option');
        option.value = `${mode.operation}-${mode.level}`;
        option.textContent = mode.name;
        select.append(option);
    }
}

function fillTable(table) {
    const headings = byId('headings');
    headings.replaceChildren(...table.headings.map(text => {
        const cell = document.createElement('th');
        cell.scope = 'col';
        cell.textContent = text;
        return cell;
    }));
    // In 出席番号 order as sent; nothing here sorts it.
    byId('rows').replaceChildren(...table.rows.map(texts => {
        const row = document.createElement('tr');
        texts.forEach((text, column) => {
            const cell = document.createElement('td');
            cell.textContent = text;
            if (column === 1)
                cell.className = 'name';
            if (column === 2)
                cell.className = 'playing';
            row.append(cell);
        });
        return row;
    }));
    byId('week').textContent = table.week;
    state.week = table.weekStart;
    const csv = byId('csv');
    csv.href = `api/teacher/class.csv?from=${table.weekStart}&to=${addDays(table.weekStart, 6)}`;
    // The term of the week shown, its chart in the mode chosen, as the window makes it.
    byId('report').href = reportAddress();
    fillReportChildren(table.rows.map(texts => ({ number: texts[0], name: texts[1] })));
}

// The report's address: the class's, or the child's of that 出席番号.
function reportAddress(number = '') {
    const child = number === '' ? '' : `&number=${encodeURIComponent(number)}`;
    return `api/teacher/report.pdf?operation=${state.mode.operation}&level=${state.mode.level}&week=${state.week}${child}`;
}

// The children to choose from, by 出席番号 as in the table, the choice kept while the table is read again.
function fillReportChildren(children) {
    const select = byId('report-child');
    const shown = [...select.options].slice(1).map(option => `${option.value} ${option.textContent}`).join('\n');
    if (shown !== children.map(child => `${child.number} ${child.number} ${child.name}`).join('\n')) {
        const chosen = select.value;
        select.replaceChildren(select.options[0], ...children.map(child => {
            const option = document.createElement('option');
            option.value = child.number;
            option.textContent = `${child.number} ${child.name}`;
            return option;
        }));
        select.value = [...select.options].some(option => option.value === chosen) ? chosen : '';
    }
    showChildReport();
}

function showChildReport() {
    const select = byId('report-child');
    byId('child-report').href = select.value === '' ? '#' : reportAddress(select.value);
}

// Every child's report as a file of its own, one after another, as the window writes a file each.
function downloadEveryChild(event) {
    if (byId('report-child').value !== '')
        return; // the link's own download
    event.preventDefault();
    const numbers = [...byId('report-child').options].slice(1).map(option => option.value);
    numbers.forEach((number, index) => setTimeout(() => {
        const link = document.createElement('a');
        link.href = reportAddress(number);
        link.download = '';
        link.click();
    }, index * 300));
}

// One read at a time; a change told meanwhile reads once more after it.
async function readTable() {
    if (state.reading) {
        state.again = true;
        return;
    }
    state.reading = true;
    try {
        const query = `operation=${state.mode.operation}&level=${state.mode.level}&week=${state.week}`;
        const response = await fetch(`api/teacher/table?${query}`, { cache: 'no-store' });
        if (response.status === 401)
            return showSignIn();
        if (!response.ok)
            throw new Error(`table ${response.status}`);
        const table = await response.json();
        state.modes = table.modes;
        fillModes();
        fillTable(table);
        if (byId('message').textContent === UnreadableText)
            showMessage('', false);
        document.body.dataset.ready = 'class';
    } catch {
        showMessage(UnreadableText, true);
        setTimeout(readTable, RetryMs);
    } finally {
        state.reading = false;
        if (state.again) {
            state.again = false;
            readTable();
        }
    }
}

function listenLive() {
    const address = new URL('api/teacher/live', location.href);
    address.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(address);
    state.live = socket;
    socket.addEventListener('open', () => readTable()); // what changed while it was away
    socket.addEventListener('message', () => readTable());
    socket.addEventListener('close', () => {
        if (state.live === socket)
            setTimeout(() => { if (state.live === socket) listenLive(); }, RetryMs);
    });
}

async function showClass() {
    showHeading(false);
    byId('sign-in-view').hidden = true;
    byId('class-view').hidden = false;
    state.week ||= isoDay(new Date());
    await readTable();
    if (document.body.dataset.ready === 'class')
        listenLive();
}

// The sheet field as the window reads it: empty for each child's own sheet, else 0 to 4294967295.
function sheetField() {
    const text = byId('sheet').value.trim();
    if (text === '')
        return { valid: true, text: 'シートは ひとりひとりの もの' };
    const valid = /^[0-9]{1,10}$/.test(text) && Number(text) <= SheetLargest;
    return { valid, text: `シート ばんごう ${Number(text)}` };
}

function askToStart() {
    const field = sheetField();
    if (!field.valid)
        return showMessage(BadSheetText, true);
    const mode = state.modes.find(m => m.operation === state.mode.operation && m.level === state.mode.level);
    byId('start-question-text').textContent =
        `クラスの みんなの まどで いま はじめます。\n\n${mode?.name ?? ''}\n${field.text}\n\nはじめますか？`;
    const question = byId('start-question');
    question.showModal();
    byId('start-no').focus(); // a stray Enter must not start thirty drills
}

async function startForEveryone() {
    byId('start-question').close();
    try {
        const response = await post('api/teacher/start', { ...state.mode, sheet: byId('sheet').value });
        if (response.status === 401)
            return showSignIn();
        const answer = await response.json().catch(() => ({}));
        if (response.ok)
            return showMessage(answer.message ?? '', false);
        showMessage(answer.message ?? 'いっせい スタートが できませんでした。', true);
    } catch {
        showMessage('いっせい スタートが できませんでした。', true);
    }
}

function base64Of(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
}

// Resolves true for なまえを かえる, false for やめる (the default) or Escape.
function askToRename(text) {
    const question = byId('rename-question');
    byId('rename-question-text').textContent = text;
    question.showModal();
    byId('rename-no').focus();
    return new Promise(resolve => {
        const answer = yes => {
            question.close();
            resolve(yes);
        };
        byId('rename-yes').onclick = () => answer(true);
        byId('rename-no').onclick = () => answer(false);
        question.oncancel = () => resolve(false);
    });
}

// The roster file sent whole; the server reads it as the window does (UTF-8 or Shift_JIS).
async function importRoster(file) {
    const csv = base64Of(new Uint8Array(await file.arrayBuffer()));
    try {
        let response = await post('api/teacher/roster', { csv, renames: false });
        let answer = await response.json().catch(() => ({}));
        // Asked again while another import changes the class meanwhile: what is done is what was shown.
        while (response.status === 409) {
            if (!await askToRename(answer.question ?? ''))
                return showMessage(answer.declined ?? '', false);
            response = await post('api/teacher/roster', { csv, renames: true, plan: answer.plan });
            answer = await response.json().catch(() => ({}));
        }
        if (response.status === 401)
            return showSignIn();
        if (!response.ok)
            return showMessage(answer.message ?? 'めいぼを よみこめませんでした。だれも ついか していません。', true);
        showMessage(answer.message ?? '', false);
        readTable();
    } catch {
        showMessage('めいぼを よみこめませんでした。だれも ついか していません。', true);
    }
}

byId('sign-in').addEventListener('submit', signIn);
byId('import-roster').addEventListener('click', () => byId('roster-file').click());
byId('roster-file').addEventListener('change', event => {
    const [file] = event.target.files;
    event.target.value = ''; // the same file again is a new choice
    if (file)
        importRoster(file);
});
byId('mode').addEventListener('change', event => {
    const [operation, level] = event.target.value.split('-').map(Number);
    state.mode = { operation, level };
    readTable();
});
byId('previous-week').addEventListener('click', () => { state.week = addDays(state.week, -7); readTable(); });
byId('next-week').addEventListener('click', () => { state.week = addDays(state.week, 7); readTable(); });
byId('sign-out').addEventListener('click', async () => {
    await post('api/teacher/signout', {}).catch(() => {});
    showSignIn();
});
byId('report-child').addEventListener('change', showChildReport);
byId('child-report').addEventListener('click', downloadEveryChild);
byId('start').addEventListener('click', askToStart);
byId('start-yes').addEventListener('click', startForEveryone);
byId('start-no').addEventListener('click', () => byId('start-question').close());
await readClassName();
showClass();
