// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How fast the class's page is ready to play on loopback, and how much it loads: each round a
// fresh browser profile (nothing cached) opens the class's address and waits until the roster
// is shown, which the page does only once the engine is compiled; then the child's drill is
// opened, and the page is loaded once more with its cache (a second lesson).
//   run-postgres.sh node bench/web_page_load.mjs [ROUNDS]       (PELMORA_BIN: the build's bin/)

import { ClassFixture } from '../tests/browser/class_fixture.mjs';

const rounds = Number(process.argv[2] ?? 20);
const fixture = await ClassFixture.create([[1, 'あおい'], [2, 'いつき'], [3, 'さくら']]);
const cold = [], drill = [], warm = [];
let bytes = 0, files = 0;
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const worst = values => Math.max(...values);
try {
    for (let round = 0; round < rounds; ++round) {
        const context = await fixture.browser();
        const page = await context.newPage();
        const loaded = [];
        page.on('response', response => loaded.push(response.body().then(body => body.length, () => 0)));
        let begin = performance.now();
        await page.goto(fixture.url);
        await page.waitForSelector('body[data-ready="roster"]');
        cold.push(performance.now() - begin);
        begin = performance.now();
        await page.getByRole('button', { name: '1 あおい' }).click();
        await page.waitForSelector('body[data-ready="drill"]');
        drill.push(performance.now() - begin);
        if (round === 0) {
            const sizes = await Promise.all(loaded);
            files = sizes.length;
            bytes = sizes.reduce((sum, size) => sum + size, 0);
        }
        begin = performance.now();
        await page.reload();
        await page.waitForSelector('body[data-ready="roster"]');
        warm.push(performance.now() - begin);
        await context.close();
        fixture.contexts.pop();
    }
} finally {
    await fixture.close();
}
const ms = value => `${value.toFixed(0)} ms`;
console.log(`| page loaded before it is ready (${files} answers, the sound not yet) | ${(bytes / 1000).toFixed(1)} kB |`);
console.log(`| address opened → roster shown, engine ready, no cache (median / worst of ${rounds}) | ${ms(median(cold))} / ${ms(worst(cold))} |`);
console.log(`| name tapped → drill shown (median / worst) | ${ms(median(drill))} / ${ms(worst(drill))} |`);
console.log(`| reload with the cache → roster shown (median / worst) | ${ms(median(warm))} / ${ms(worst(warm))} |`);
