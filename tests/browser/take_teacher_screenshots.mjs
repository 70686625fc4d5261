// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Screenshots of the teacher's page at a laptop's size, for looking at: the sign-in, a wrong
// password told, the class table while three pupils play (one drill finished, two under way),
// いっせい スタート's question, and the first page of the report for parents it downloads; then
// the school's list of its classes on a laptop and on a tablet upright, and class 3-1's sign-in
// and table at both, a child of a long name chosen for its report.
//   run-postgres.sh --passwords node take_teacher_screenshots.mjs OUTPUT_FOLDER   (PELMORA_BIN set)

import fs from 'node:fs';
import path from 'node:path';
import { ClassFixture } from './class_fixture.mjs';
import { openAs, playDrill } from './page_driver.mjs';
import { TeacherLogin, addTeacher, openTeacherPage, shownTable, signIn } from './teacher_driver.mjs';

const output = process.argv[2];
fs.mkdirSync(output, { recursive: true });
const fixture = await ClassFixture.create([[1, 'あおい'], [2, 'いつき'], [3, 'さくら'], [4, 'たいが'], [5, 'なつみ'],
                                          [6, '<img src=x onerror=alert(1)>'],
                                          [7, 'ながい なまえの こども ちょうじゅげむ じゅげむ ごこうの すりきれ']]);
addTeacher(fixture);
try {
    const teacher = await openTeacherPage(await fixture.browser({ acceptDownloads: true }), fixture);
    await teacher.getByLabel('ログイン名').fill(TeacherLogin);
    await teacher.screenshot({ path: path.join(output, 'sign-in.png') });
    await signIn(teacher, TeacherLogin, 'wrong');
    await teacher.screenshot({ path: path.join(output, 'sign-in-wrong.png') });
    await signIn(teacher);

    const browser = await fixture.sharedBrowser();
    const pupils = [];
    for (const name of ['あおい', 'さくら', 'なつみ']) {
        const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
        pupils.push(await openAs(context, fixture, name, await context.newPage()));
    }
    for (const pupil of pupils)
        await pupil.getByRole('button', { name: 'はじめる' }).click();
    await playDrill(pupils[0], { wrongAt: new Set([4, 50]) });
    for (let i = 0; i < 100 && (await shownTable(teacher))[0][3] !== '1'; ++i)
        await teacher.waitForTimeout(50);
    await teacher.screenshot({ path: path.join(output, 'table-during-drills.png') });
    await teacher.getByLabel('シート ばんごう').fill('4242');
    await teacher.getByRole('button', { name: 'いっせい スタート' }).click();
    await teacher.screenshot({ path: path.join(output, 'start-question.png') });
    await teacher.getByRole('button', { name: 'やめる' }).click();
    const downloading = teacher.waitForEvent('download');
    await teacher.getByRole('link', { name: 'おたより（クラスで 1 つの PDF）' }).click();
    const report = await (await downloading).path();
    fixture.run('/usr/bin/pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', report,
                                      path.join(output, 'report-page-1')]);

    const classes = { '3-1': fixture.database };
    for (const name of ['3-2', '4-1']) {
        classes[name] = `${fixture.database}_${name.replace('-', '_')}`;
        fixture.makeClassDatabase(classes[name], [[1, 'ひなた']]);
    }
    await fixture.stopServer();
    await fixture.startSchool(classes);
    for (const [name, viewport] of [['laptop', { width: 1366, height: 768 }], ['tablet', { width: 1024, height: 1366 }]]) {
        const context = await browser.newContext({ viewport });
        const list = await context.newPage();
        await list.goto(fixture.url);
        await list.screenshot({ path: path.join(output, `school-list-${name}.png`) });
    }
    for (const [name, options] of [['laptop', {}],
                                   ['tablet', { viewport: { width: 820, height: 1180 }, isMobile: true, hasTouch: true }]]) {
        const page = await openTeacherPage(await fixture.browser(options), { url: new URL('3-1/', fixture.url).href });
        await page.screenshot({ path: path.join(output, `class-sign-in-${name}.png`) });
        await signIn(page);
        await page.selectOption('#report-child', '7');
        await page.screenshot({ path: path.join(output, `class-table-${name}.png`) });
    }
} finally {
    await fixture.close();
}
