// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Screenshots of the class's page at a laptop's size (1366 x 768) and an iPad's upright
// (820 x 1180, touch), before, during and at the end of a drill, for looking at.
//   run-postgres.sh node take_screenshots.mjs OUTPUT_FOLDER      (PELMORA_BIN: the build's bin/)

import fs from 'node:fs';
import path from 'node:path';
import { ClassFixture } from './class_fixture.mjs';
import { cell, openAs, playDrill, shownGrid } from './page_driver.mjs';

const output = process.argv[2];
fs.mkdirSync(output, { recursive: true });
const fixture = await ClassFixture.create([[1, 'あおい'], [2, 'いつき'], [3, 'さくら'], [4, 'たいが'], [5, 'なつみ']]);
fixture.sql(`INSERT INTO mode_settings (child_id, operation, level, target_ms, sheet)
             VALUES (${fixture.childId('あおい')}, 0, 0, 90000, NULL)`);
try {
    for (const [label, options] of [['laptop', {}],
                                    ['ipad', { viewport: { width: 820, height: 1180 }, hasTouch: true, isMobile: true }]]) {
        const context = await fixture.browser(options);
        const page = await context.newPage();
        await page.goto(fixture.url);
        await page.waitForSelector('body[data-ready="roster"]');
        await page.screenshot({ path: path.join(output, `${label}-roster.png`) });
        const drill = await openAs(context, fixture, 'あおい');
        await drill.screenshot({ path: path.join(output, `${label}-before.png`) });
        await drill.getByRole('button', { name: 'はじめる' }).click();
        const { answers } = await shownGrid(drill);
        for (let k = 1; k <= 23; ++k) {
            await drill.keyboard.type(String(k === 23 ? answers[k] + 1 : answers[k]));
            await drill.keyboard.press('Enter');
        }
        await drill.waitForTimeout(1200);
        await drill.screenshot({ path: path.join(output, `${label}-during.png`) });
        await cell(drill, 23).selectText();
        await drill.keyboard.type('１２');
        await drill.keyboard.press('Enter');
        await drill.screenshot({ path: path.join(output, `${label}-integer-box.png`) });
        await drill.keyboard.press('Enter');
        await cell(drill, 23).selectText();
        await playDrill(drill, { from: 23 });
        await drill.waitForTimeout(300);
        await drill.screenshot({ path: path.join(output, `${label}-end.png`) });
        await context.close();
    }
} finally {
    await fixture.close();
}
