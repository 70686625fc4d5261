// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Enter key on the class's page, as bench_enter measures it in the desktop window: in
// headless Chromium, the time from the keydown reaching the document to its handling done (the
// wasm engine judging through the page's DrillView, the page's boxes written), for whole drills.
//   run-postgres.sh node bench/web_enter.mjs [DRILLS]       (PELMORA_BIN: the build's bin/)

import { ClassFixture } from '../tests/browser/class_fixture.mjs';
import { openAs, shownGrid } from '../tests/browser/page_driver.mjs';

const drills = Number(process.argv[2] ?? 6);
const fixture = await ClassFixture.create([[1, 'あおい']]);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = value => value.toFixed(3);
try {
    const context = await (await fixture.sharedBrowser()).newContext();
    const page = await openAs(context, fixture, 'あおい', await context.newPage());
    // Capture on the way down, bubble on the way up: the cell's own handler runs in between.
    await page.evaluate(() => {
        window.enters = [];
        let began = 0;
        document.addEventListener('keydown', event => { if (event.key === 'Enter') began = performance.now(); }, true);
        document.addEventListener('keydown', event => {
            if (event.key === 'Enter')
                window.enters.push([Number(event.target.dataset.cell), performance.now() - began]);
        });
    });
    for (let drill = 0; drill < drills; ++drill) {
        await page.getByRole('button', { name: 'はじめる' }).click();
        const { answers } = await shownGrid(page);
        for (let k = 1; k <= 100; ++k) {
            await page.keyboard.type(String(answers[k]));
            await page.keyboard.press('Enter');
        }
    }
    const enters = await page.evaluate(() => window.enters);
    const inner = enters.filter(([k]) => k < 100).map(([, t]) => t);
    const last = enters.filter(([k]) => k === 100).map(([, t]) => t);
    console.log(`| page: Enter, cells 1-99, until handled: median / worst of ${inner.length} (ms) | ${ms(median(inner))} / ${ms(Math.max(...inner))} |`);
    console.log(`| page: Enter, cell 100 (ends the drill), until handled: median / worst of ${last.length} (ms) | ${ms(median(last))} / ${ms(Math.max(...last))} |`);
} finally {
    await fixture.close();
}
