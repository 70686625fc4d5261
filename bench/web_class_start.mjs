// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's start reaching a class of browser pages: PAGES children each on a page of their
// own (one headless Chromium, a context each: a device of its own), a class_starts row inserted as the teacher's window
// does, and for each page the time from that INSERT's COMMIT to the page's drill started (its
// status line showing the start's hint). Then every pupil finishes a drill, one every 150 ms, and
// the time from its last Enter's keydown until the server answers 201 (after its COMMIT), taken
// in the page, for each.
//   run-postgres.sh node bench/web_class_start.mjs [PAGES]      (PELMORA_BIN: the build's bin/)

import { ClassFixture } from '../tests/browser/class_fixture.mjs';
import { openAs, shownGrid } from '../tests/browser/page_driver.mjs';

const count = Number(process.argv[2] ?? 40);
const names = Array.from({ length: count }, (_, i) => `せいと${i + 1}`);
const fixture = await ClassFixture.create(names.map((name, i) => [i + 1, name]));
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
try {
    const browser = await fixture.sharedBrowser();
    const pages = [];
    for (const name of names) {
        const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
        pages.push(await openAs(context, fixture, name, await context.newPage()));
    }
    for (const page of pages) {
        await page.evaluate(() => {
            // The status line's value is no attribute: it is looked at every millisecond until the start.
            const status = document.getElementById('status');
            const watch = setInterval(() => {
                if (status.value === '左－上') {
                    window.startedAt = Date.now();
                    clearInterval(watch);
                }
            }, 1);
        });
    }
    await new Promise(resolve => setTimeout(resolve, 1000)); // every live channel connected
    fixture.sql('INSERT INTO class_starts (operation, level, sheet) VALUES (1, 0, 4242)');
    const committedAt = Date.now();
    const delays = [];
    for (const page of pages) {
        await page.waitForFunction(() => window.startedAt !== undefined, null, { timeout: 10000 });
        delays.push(await page.evaluate(() => window.startedAt) - committedAt);
    }
    console.log(`| start → ${count} pages started: first / median / last | ${Math.min(...delays)} / ${percentile(delays, 0.5)} / ${Math.max(...delays)} ms |`);
    console.log(`| the start's spread over the ${count} pages | ${Math.max(...delays) - Math.min(...delays)} ms |`);

    // The class plays side by side, a cell on every page in turn, up to the last cell; then the
    // last Enters 150 ms apart.
    const answers = await Promise.all(pages.map(async page => (await shownGrid(page)).answers));
    for (let k = 1; k <= 99; ++k) {
        for (const [i, page] of pages.entries()) {
            await page.keyboard.type(String(answers[i][k]));
            await page.keyboard.press('Enter');
        }
    }
    // Timed in the page, from the Enter's keydown to the server's answer, so that the time the
    // test driver takes to deliver a key to one of forty windows does not count.
    for (const page of pages) {
        await page.evaluate(() => {
            document.addEventListener('keydown', event => { if (event.key === 'Enter') window.enterAt = performance.now(); }, true);
            const send = window.fetch;
            window.fetch = async (...args) => {
                const response = await send(...args);
                if (String(args[0]).endsWith('api/drills'))
                    window.filed = { ms: performance.now() - window.enterAt, status: response.status };
                return response;
            };
        });
    }
    const filed = [];
    for (const page of pages) {
        await page.keyboard.type(String(answers[pages.indexOf(page)][100]));
        const begin = Date.now();
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => window.filed !== undefined, null, { timeout: 60000 });
        const { ms, status } = await page.evaluate(() => window.filed);
        if (status !== 201)
            throw new Error(`the drill was answered ${status}`);
        filed.push(Math.round(ms));
        await new Promise(resolve => setTimeout(resolve, Math.max(0, 150 - (Date.now() - begin))));
    }
    if (process.env.BENCH_VERBOSE)
        console.log(filed.join(' '));
    console.log(`| last Enter → the server's 201 after its COMMIT, ${count} drills 150 ms apart: p50 / p90 / p99 | ${percentile(filed, 0.5)} / ${percentile(filed, 0.9)} / ${percentile(filed, 0.99)} ms |`);
    console.log(`| of those over 100 ms | ${filed.filter(ms => ms > 100).length} |`);
    console.log(`| rows filed | ${fixture.sql('SELECT count(*) FROM drills')[0][0]} of ${count} |`);
} finally {
    await fixture.close();
}
