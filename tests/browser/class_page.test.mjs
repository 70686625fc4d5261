// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class's page in Debian's Chromium, headless, against the real pelmora-server and a private
// PostgreSQL server: each case a class, a server and browser profiles of its own.
//   run-postgres.sh node class_page.test.mjs CASE      (PELMORA_BIN: the build's bin/ folder)

import assert from 'node:assert/strict';
import { runCase } from './class_fixture.mjs';
import { backgroundOf, cell, filedDrills, openAs, playDrill, shownGrid, until, valueOf } from './page_driver.mjs';

const Class = [[3, 'さくら'], [1, 'あおい'], [null, 'ゆう'], [2, 'いつき']];
const IPad = { viewport: { width: 820, height: 1180 }, hasTouch: true, isMobile: true };
const SkyBlue = 'rgb(166, 202, 240)';
const MoneyGreen = 'rgb(192, 220, 192)';
const White = 'rgb(255, 255, 255)';
const WaitingText = 'サーバーに つながりません: あとで おくります';

// The grid that `pelmora --sheet` prints for a seed: its column numbers, then its row numbers.
function sheetGrid(fixture, operation, level, seed) {
    const pdf = `${fixture.scratch}/sheet.pdf`;
    fixture.run('pelmora', ['--sheet', operation, level, '--seed', String(seed), '--output', pdf]);
    const text = fixture.run('/usr/bin/pdftotext', ['-layout', '-l', '1', pdf, '-']);
    const numbersOf = line => line.trim().split(/\s+/).filter(word => /^\d+$/.test(word));
    const lines = text.split('\n').map(numbersOf);
    const at = lines.findIndex(numbers => numbers.length === 10);
    return { columns: lines[at], rows: lines.slice(at + 1).filter(n => n.length === 1).slice(0, 10).map(n => n[0]) };
}

const cases = {
    async rosterInOrder(fixture) {
        const context = await fixture.browser();
        const page = await context.newPage();
        await page.goto(fixture.url);
        await page.waitForSelector('body[data-ready="roster"]');
        assert.deepEqual(await page.locator('#roster button').allTextContents(), ['1 あおい', '2 いつき', '3 さくら', 'ゆう']);

        // A name taken off the class while the list was shown: tapping it shows the list as it is now.
        fixture.sql("DELETE FROM children WHERE name = 'ゆう'");
        await page.getByRole('button', { name: 'ゆう' }).click();
        await until(async () => (await page.locator('#roster button').count()) === 3, 'the list read again');
        assert.equal(await page.locator('#roster-view').isVisible(), true);
    },

    async keyboardDrillWithOneWrongAnswer(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'いつき');
        assert.equal(await valueOf(page, 'status'), 'じゅんびOK?');
        assert.equal(await page.locator('#child-name').textContent(), 'いつき');
        // What a screen reader meets, as in the drill window.
        assert.equal(await cell(page, 37).getAttribute('aria-label'), 'まだ はじまって いません、4 ぎょう 7 れつ');
        assert.equal(await page.getByRole('textbox', { name: 'おしらせ' }).inputValue(), 'じゅんびOK?');
        assert.equal(await page.getByRole('textbox', { name: 'てんすう' }).inputValue(), '');
        assert.equal(await page.getByRole('group', { name: 'けいさん' }).getByRole('radio').count(), 3);
        assert.equal(await page.getByRole('group', { name: 'レベル' }).getByRole('radio').count(), 2);
        await page.getByRole('radio', { name: 'ひき算' }).check();
        await page.getByRole('button', { name: 'はじめる' }).click();
        assert.equal(await valueOf(page, 'status'), '左－上');
        assert.equal(await page.locator('#grid input').first().inputValue(), '－');
        assert.equal(await backgroundOf(cell(page, 1)), MoneyGreen);
        assert.equal(await backgroundOf(cell(page, 2)), White);
        assert.equal(await backgroundOf(page.getByLabel('ひだりの かず、1 ぎょう')), SkyBlue);
        assert.equal(await backgroundOf(page.getByLabel('うえの かず、1 れつ')), SkyBlue);
        assert.equal(await backgroundOf(page.getByLabel('うえの かず、2 れつ')), White);
        const grid = await shownGrid(page);
        assert.equal(await cell(page, 37).getAttribute('aria-label'), `${grid.rows[3]} － ${grid.columns[6]}、4 ぎょう 7 れつ`);
        assert.equal(await page.evaluate(() => document.activeElement.dataset.cell), '1');

        await playDrill(page, { wrongAt: new Set([5]), last: 5 });
        assert.equal(await page.locator('#verdict').textContent(), 'せいかい');
        assert.equal(await cell(page, 5).getAttribute('aria-description'), 'なおして せいかい');
        assert.equal(await cell(page, 6).getAttribute('aria-description'), 'まだ こたえて いません');
        await playDrill(page, { from: 6 });
        assert.equal(await valueOf(page, 'status'), 'おしまい');
        assert.equal(await valueOf(page, 'score'), '99てん');
        assert.equal(await page.locator('#verdict').textContent(), 'おしまい、99てん');
        assert.match(await page.locator('#picture').getAttribute('src'), /maru1\.bmp$/);
        assert.deepEqual(await page.evaluate(() => window.soundsPlayed), ['/maru1.wav']);
        assert.equal(await cell(page, 5).getAttribute('aria-description'), 'なおして せいかい');
        assert.equal(await page.locator('#celebration').textContent(), 'はじめての きろく!');
        assert.match(await page.locator('#final-time').textContent(), /^\d+:\d\d\.\d$/);

        await until(async () => (await filedDrills(fixture)).length === 1, 'the drill on the server');
        const [[child, operation, level, score, , missed]] = await filedDrills(fixture);
        const wrongFact = `${grid.rows[0]}+${grid.columns[4]}=${Number(grid.rows[0]) - Number(grid.columns[4])}`;
        assert.deepEqual([Number(child), operation, level, score, missed], [fixture.childId('いつき'), '1', '0', '99', wrongFact]);
        assert.equal(await page.locator('#notice').isVisible(), false);
        assert.deepEqual(page.problems, []);
    },

    async integerBox(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        await page.getByRole('button', { name: 'はじめる' }).click();
        // Pasted full-width digits are judged as they stand.
        await page.keyboard.insertText('１２');
        await page.keyboard.press('Enter');
        const box = page.getByRole('dialog');
        assert.equal(await box.isVisible(), true);
        // The Enter that opened it must not have closed it, by its default action or later.
        await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => resolve())));
        assert.equal(await box.isVisible(), true);
        assert.equal(await box.locator('.title').textContent(), 'Pelmora');
        assert.equal(await box.locator('.message').textContent(), "'１２' is not a valid integer value.");
        assert.deepEqual(await box.getByRole('button').allTextContents(), ['OK']);
        await page.keyboard.press('Enter');
        assert.equal(await box.isVisible(), false);
        assert.equal(await page.evaluate(() => document.activeElement.dataset.cell), '1');
        assert.equal(await valueOf(page, 'status'), '左＋上', 'the status line keeps its text');
        assert.equal(await cell(page, 1).inputValue(), '１２', 'the cell keeps what was typed');

        // An empty cell: nothing between the apostrophes; OK by the mouse.
        await cell(page, 2).click();
        await page.keyboard.press('Enter');
        assert.equal(await box.locator('.message').textContent(), "'' is not a valid integer value.");
        await box.getByRole('button', { name: 'OK' }).click();
        assert.equal(await box.isVisible(), false);

        // An input method left on in full-width mode: what it commits is the digits, judged at once.
        const { answers } = await shownGrid(page);
        const full = String(answers[1]).replace(/\d/g, d => String.fromCharCode(d.charCodeAt(0) + 0xFEE0));
        await cell(page, 1).click();
        await cell(page, 1).selectText();
        const session = await context.newCDPSession(page);
        await session.send('Input.imeSetComposition', { text: full, selectionStart: full.length, selectionEnd: full.length });
        await session.send('Input.insertText', { text: full });
        assert.equal(await cell(page, 1).inputValue(), String(answers[1]));
        await page.keyboard.press('Enter');
        assert.equal(await valueOf(page, 'status'), 'せいかい');
        assert.equal(await box.isVisible(), false);

        // The input method's own Enter commits its text: that one Enter judges it, as on the desktop.
        const second = String(answers[2]).replace(/\d/g, d => String.fromCharCode(d.charCodeAt(0) + 0xFEE0));
        assert.equal(await page.evaluate(() => document.activeElement.dataset.cell), '2');
        await session.send('Input.imeSetComposition', { text: second, selectionStart: second.length, selectionEnd: second.length });
        await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Process', code: 'Enter', windowsVirtualKeyCode: 229 });
        await session.send('Input.insertText', { text: second });
        await until(async () => (await page.evaluate(() => document.activeElement.dataset.cell)) === '3', 'the next cell');
        assert.equal(await cell(page, 2).inputValue(), String(answers[2]));
        assert.equal(await valueOf(page, 'status'), 'せいかい');
        assert.equal(await box.isVisible(), false);
    },

    async numberPadOnATablet(fixture) {
        const context = await fixture.browser(IPad);
        const page = await openAs(context, fixture, 'さくら');
        const pad = page.locator('#pad');
        assert.equal(await pad.isVisible(), true);
        const keys = await pad.getByRole('button').evaluateAll(buttons => buttons.map(b => {
            const box = b.getBoundingClientRect();
            return { name: b.textContent, width: box.width, height: box.height };
        }));
        assert.deepEqual(keys.map(k => k.name).sort(), ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Enter', 'けす'].sort());
        for (const key of keys)
            assert.ok(key.width >= 44 && key.height >= 44, `${key.name} is ${key.width}x${key.height}`);
        assert.equal(await cell(page, 1).getAttribute('inputmode'), 'none');
        // Beside the grid, and the whole grid on the screen.
        const grid = await page.locator('#grid').boundingBox();
        const padBox = await pad.boundingBox();
        assert.ok(padBox.x >= grid.x + grid.width && padBox.y < grid.y + grid.height, 'the pad is beside the grid');
        assert.ok(grid.y + grid.height <= 1180 && grid.x + grid.width <= 820);

        await page.getByRole('button', { name: 'はじめる' }).tap();
        await playDrill(page, { pad: true, wrongAt: new Set([1, 100]) });
        assert.equal(await valueOf(page, 'score'), '98てん');
        await until(async () => (await filedDrills(fixture)).length === 1, 'the drill on the server');
        assert.equal((await filedDrills(fixture))[0][3], '98');
    },

    async teachersStartWithASheet(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        await page.waitForSelector('body[data-live="open"]');
        fixture.sql('INSERT INTO class_starts (operation, level, sheet) VALUES (1, 1, 4242)');
        await until(async () => (await valueOf(page, 'status')) === '左－上', 'the teacher\'s start');
        assert.equal(await page.getByRole('radio', { name: 'ひき算' }).isChecked(), true);
        assert.equal(await page.getByRole('radio', { name: 'むずかしい' }).isChecked(), true);
        const shown = await shownGrid(page);
        assert.deepEqual({ columns: shown.columns, rows: shown.rows }, sheetGrid(fixture, 'ひき算', 'むずかしい', 4242));

        // The same start, heard again by a page opened meanwhile, is not taken twice.
        await page.reload();
        await page.getByRole('button', { name: /あおい$/ }).click();
        const start = fixture.sql('SELECT max(id) FROM class_starts')[0][0];
        await page.waitForSelector(`body[data-start-heard="${start}"]`);
        assert.equal(await valueOf(page, 'status'), 'じゅんびOK?');
    },

    async threePupilsStartTogether(fixture) {
        const browser = await fixture.sharedBrowser();
        const devices = [['あおい', {}], ['いつき', {}], ['さくら', IPad]];
        const pages = [];
        for (const [name, options] of devices) {
            const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, ...options });
            pages.push(await openAs(context, fixture, name, await context.newPage()));
        }
        for (const page of pages)
            await page.waitForSelector('body[data-live="open"]');
        fixture.sql('INSERT INTO class_starts (operation, level, sheet) VALUES (0, 0, 4242)');
        const sheet = sheetGrid(fixture, 'たし算', 'やさしい', 4242);
        for (const page of pages) {
            await until(async () => (await valueOf(page, 'status')) === '左＋上', 'the start on every page');
            const shown = await shownGrid(page);
            assert.deepEqual({ columns: shown.columns, rows: shown.rows }, sheet);
        }
        await playDrill(pages[0]);
        await playDrill(pages[1], { wrongAt: new Set([50]) });
        await playDrill(pages[2], { pad: true });
        await until(async () => (await filedDrills(fixture)).length === 3, 'three drills on the server');
        const filed = (await filedDrills(fixture)).map(([child, , , score, seed]) => [Number(child), score, seed]);
        assert.deepEqual(filed.sort((a, b) => a[0] - b[0]),
                         [[fixture.childId('あおい'), '100', '4242'], [fixture.childId('いつき'), '99', '4242'],
                          [fixture.childId('さくら'), '100', '4242']].sort((a, b) => a[0] - b[0]));
    },

    async liveChannelConnectsAgain(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        const port = new URL(fixture.url).port;
        await fixture.stopServer();
        await page.waitForSelector('body[data-live="closed"]');
        await fixture.startServer(port);
        fixture.sql('INSERT INTO class_starts (operation, level, sheet) VALUES (2, 1, 7)');
        await until(async () => (await valueOf(page, 'status')) === '左×上', 'the start over the new connection');
        assert.equal(await page.getByRole('radio', { name: '九九' }).isChecked(), true);
    },

    async settingsFollowTheChild(fixture) {
        const child = fixture.childId('あおい');
        fixture.sql(`INSERT INTO child_settings (child_id, hide_time) VALUES (${child}, true)`);
        fixture.sql(`INSERT INTO mode_settings (child_id, operation, level, target_ms, sheet) VALUES (${child}, 2, 0, 90000, 4242)`);
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        assert.equal(await page.getByRole('checkbox', { name: 'タイムを かくす' }).isChecked(), true);
        assert.equal(await page.locator('#target').textContent(), '');
        await page.getByRole('radio', { name: '九九' }).check();
        assert.equal(await page.locator('#target').textContent(), 'めあて 1:30');
        await page.getByRole('button', { name: 'はじめる' }).click();
        assert.equal(await page.locator('#running-time').textContent(), '-:--.-');
        // The child's own sheet for the mode draws the start's grid.
        const shown = await shownGrid(page);
        assert.deepEqual({ columns: shown.columns, rows: shown.rows }, sheetGrid(fixture, '九九', 'やさしい', 4242));

        await page.getByRole('checkbox', { name: 'タイムを かくす' }).uncheck();
        await until(() => fixture.sql(`SELECT hide_time FROM child_settings WHERE child_id = ${child}`)[0][0] === 'f',
                    'the setting on the server');
        assert.match(await page.locator('#running-time').textContent(), /^\d+:\d\d\.\d$/);
    },

    async drillKeptThroughDatabaseStopAndReload(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        await page.getByRole('button', { name: 'はじめる' }).click();
        fixture.stopDatabase();
        await playDrill(page);
        await until(() => page.locator('#notice').isVisible(), 'the waiting notice');
        assert.equal(await page.locator('#notice').textContent(), WaitingText);
        await page.reload();
        await until(async () => (await page.locator('#notice').textContent()) === WaitingText, 'the notice after reload');
        assert.equal(await page.evaluate(async () => {
            const db = await new Promise(resolve => { indexedDB.open('pelmora').onsuccess = e => resolve(e.target.result); });
            return new Promise(resolve => { db.transaction('outbox').objectStore('outbox').count().onsuccess = e => resolve(e.target.result); });
        }), 1);
        fixture.startDatabase();
        await until(async () => (await filedDrills(fixture).catch(() => [])).length === 1, 'the drill on the server');
        await until(async () => !(await page.locator('#notice').isVisible()), 'the notice gone');
        await page.reload();
        await page.waitForSelector('body[data-ready="roster"]');
        // Nothing left in the browser to send again.
        await until(async () => (await page.evaluate(async () => {
            const db = await new Promise(resolve => { indexedDB.open('pelmora').onsuccess = e => resolve(e.target.result); });
            return new Promise(resolve => { db.transaction('outbox').objectStore('outbox').count().onsuccess = e => resolve(e.target.result); });
        })) === 0, 'the outbox empty');
        assert.equal((await filedDrills(fixture)).length, 1, 'the drill arrived once');
        assert.equal((await filedDrills(fixture))[0][3], '100');
    },

    // A drill ended while the database was away: once it is back the teacher's table no longer
    // shows the child playing, as it does not for a drill ended with the database there.
    async playingEndsWhenTheDatabaseIsBack(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        const playing = () => fixture.sql('SELECT count(*) FROM drills_under_way')[0][0];
        await page.getByRole('button', { name: 'はじめる' }).click();
        await until(async () => playing() === '1', 'the child playing');
        fixture.stopDatabase();
        await playDrill(page);
        await until(() => page.locator('#notice').isVisible(), 'the waiting notice');
        fixture.startDatabase();
        await until(async () => (await filedDrills(fixture).catch(() => [])).length === 1, 'the drill on the server');
        await until(async () => playing() === '0', 'the child no longer playing');
    },

    // Too many of this browser's requests waiting (429) is "later", not "never": the drill stays
    // in the browser and is sent again.
    async drillKeptThroughTooManyRequests(fixture) {
        const context = await fixture.browser();
        const page = await openAs(context, fixture, 'あおい');
        let refused = 0;
        await page.route('**/api/drills', route => {
            if (refused++ === 0)
                return route.fulfill({ status: 429, contentType: 'application/json', body: '{"error":"busy"}' });
            return route.continue();
        });
        await page.getByRole('button', { name: 'はじめる' }).click();
        await playDrill(page);
        await until(async () => (await filedDrills(fixture).catch(() => [])).length === 1, 'the drill on the server');
        assert.ok(refused >= 2, 'sent again after the 429');
    },
};

await runCase(cases, Class);
