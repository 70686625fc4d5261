// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's page in Debian's Chromium, headless, against the real pelmora-server and a
// private PostgreSQL server that checks passwords: each case a class, a server and browser
// profiles of its own.
//   run-postgres.sh --passwords node teacher_page.test.mjs CASE      (PELMORA_BIN: the build's bin/)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { runCase } from './class_fixture.mjs';
import { filedDrills, openAs, playDrill, until, valueOf } from './page_driver.mjs';
import { TeacherLogin, TeacherPassword, addTeacher, openTeacherPage, shownTable, signIn } from './teacher_driver.mjs';

const MarkupName = '<img src=x onerror=alert(1)>';
const Class = [[3, 'さくら'], [1, 'あおい'], [null, 'ゆう'], [2, MarkupName]];
const WrongLoginText = 'ログイン名か パスワードが ちがいます。';

// A drill as a pupil's page sends it, filed through the pupils' API.
function drillBody(childId, score = 100, durationMs = 83100) {
    return { id: crypto.randomUUID(), childId, operation: 0, level: 0, durationMs, score, missed: [], sheet: 4242,
             ageMs: 0 };
}

// What a page of another site, or a script without the teacher's cookie, can send.
async function request(fixture, path, { method = 'GET', cookie = '', origin = null, body = undefined } = {}) {
    const headers = { 'Content-Type': 'application/json' };
    if (cookie)
        headers.Cookie = cookie;
    if (origin)
        headers.Origin = origin;
    return fetch(new URL(path, fixture.url), { method, headers, body: body && JSON.stringify(body) });
}

async function teacherCookie(context) {
    const [cookie] = (await context.cookies()).filter(c => c.name === 'pelmora_teacher');
    return cookie;
}

// The visible view's heading (null for none shown) and the document's title.
async function shownHeading(page) {
    const headings = await page.locator('h1:visible').allTextContents();
    assert.ok(headings.length <= 1, headings.join(', '));
    return { heading: headings[0] ?? null, title: await page.title() };
}

const cases = {
    // One server, two classes: each class's pages see its own children only, and the teacher's
    // session of 3-1 is nothing on 3-2.
    async twoClassesSeeOnlyTheirOwn(fixture) {
        const second = `${fixture.database}_b`;
        fixture.makeClassDatabase(second, [[1, 'ひなた'], [2, 'れん']]);
        await fixture.stopServer();
        await fixture.startSchool({ '3-1': fixture.database, '3-2': second });
        const school = fixture.url;
        const context = await fixture.browser();
        const list = await context.newPage();
        await list.goto(school);
        assert.deepEqual(await list.locator('li a').allTextContents(),
                         ['3-1', 'せんせいの ページ', '3-2', 'せんせいの ページ']);
        assert.equal(await list.title(), 'がっこうの クラス');
        // Its stylesheet, the teacher's page's, served at the school's address and let in by its policy.
        assert.equal(await list.locator('li').first().evaluate(item => getComputedStyle(item).backgroundColor),
                     'rgb(255, 255, 255)');

        fixture.url = new URL('3-1/', school).href;
        const teacher = await openTeacherPage(context, fixture);
        assert.deepEqual(await shownHeading(teacher), { heading: '3-1 の せんせいの ページ', title: '3-1 の せんせいの ページ' });
        assert.deepEqual(await signIn(teacher), { status: 204 });
        assert.deepEqual(await shownHeading(teacher), { heading: '3-1 の クラスの きろく', title: '3-1 の クラスの きろく' });
        assert.equal((await teacherCookie(context)).path, '/3-1/');
        assert.deepEqual((await shownTable(teacher)).map(row => row[1]), ['あおい', MarkupName, 'さくら']);

        // A drill of 3-2's pupil is filed in 3-2's database, and 3-1's table stays as it was.
        const pupilContext = await fixture.browser();
        const roster = await pupilContext.newPage();
        await roster.goto(new URL('3-2/', school).href);
        await roster.waitForSelector('body[data-ready="roster"]');
        const names = (await roster.locator('#roster button').allTextContents()).join(' ');
        assert.match(names, /ひなた/);
        assert.match(names, /れん/);
        assert.doesNotMatch(names, /あおい|さくら/);
        const pupil = await openAs(pupilContext, { url: new URL('3-2/', school).href }, 'ひなた', roster);
        await pupil.getByRole('button', { name: 'はじめる' }).click();
        await playDrill(pupil);
        await until(async () => fixture.sql('SELECT count(*) FROM drills', second)[0][0] === '1', 'the drill in 3-2');
        assert.equal(fixture.sql('SELECT count(*) FROM drills')[0][0], '0');
        assert.deepEqual((await shownTable(teacher)).map(row => row[3]), ['0', '0', '0']);

        // 3-1's teacher's cookie is not sent to 3-2, nor would it open anything there.
        const cookie = await teacherCookie(context);
        fixture.url = new URL('3-2/', school).href;
        const elsewhere = await openTeacherPage(await fixture.browser(), fixture);
        assert.equal(await elsewhere.locator('#sign-in-view').isVisible(), true);
        assert.deepEqual(await shownHeading(elsewhere), { heading: '3-2 の せんせいの ページ', title: '3-2 の せんせいの ページ' });
        const answer = await request(fixture, 'api/teacher/table?operation=0&level=0',
                                     { cookie: `pelmora_teacher=${cookie.value}` });
        assert.equal(answer.status, 401);

        // 3-2 kept to its own teacher and the server's login, as the README shows: 3-1's teacher
        // is refused there as a wrong password is, and 3-2's teacher sees 3-2's children.
        addTeacher(fixture, 'suzuki', 'hakuboku-32');
        fixture.sql(`REVOKE CONNECT ON DATABASE ${second} FROM PUBLIC;
                     GRANT CONNECT ON DATABASE ${second} TO suzuki, pupils_browser`);
        assert.deepEqual(await signIn(elsewhere), { status: 401, retryAfter: undefined, message: WrongLoginText });
        assert.deepEqual(await signIn(elsewhere, 'suzuki', 'hakuboku-32'), { status: 204 });
        assert.deepEqual((await shownTable(elsewhere)).map(row => row[1]), ['ひなた', 'れん']);
        assert.deepEqual(teacher.problems, []);
        assert.deepEqual(pupil.problems, []);
    },

    async signInAndSeeDrillsLive(fixture) {
        const context = await fixture.browser();
        const page = await openTeacherPage(context, fixture);
        // A wrong password and a login that does not exist are told alike; a pupil's login is no teacher's.
        assert.deepEqual(await signIn(page, TeacherLogin, 'chalk'), { status: 401, retryAfter: undefined, message: WrongLoginText });
        assert.deepEqual(await signIn(page, 'nobody_here', 'chalk'), { status: 401, retryAfter: undefined, message: WrongLoginText });
        assert.equal((await signIn(page, 'pupils_browser', 'anything')).status, 403);
        assert.equal(await teacherCookie(context), undefined);

        // A server of one class names none.
        assert.deepEqual(await shownHeading(page), { heading: 'せんせいの ページ', title: 'せんせいの ページ' });
        assert.deepEqual(await signIn(page), { status: 204 });
        assert.deepEqual(await shownHeading(page), { heading: null, title: 'クラスの きろく' });
        const cookie = await teacherCookie(context);
        assert.equal(cookie.httpOnly, true);
        assert.equal(cookie.sameSite, 'Strict');
        assert.equal(cookie.path, '/');
        assert.equal(Buffer.from(cookie.value, 'base64url').length, 32);
        assert.deepEqual(await page.locator('#headings th').allTextContents(),
                         ['出席番号', 'なまえ', 'いま', 'かいすう', 'さいごの タイム', 'さいごの てん', 'ベスト タイム', 'せんしゅうと くらべて']);
        // By 出席番号, the child without one left out, as the window shows them.
        assert.deepEqual((await shownTable(page)).map(row => row.slice(0, 4)),
                         [['1', 'あおい', '', '0'], ['2', MarkupName, '', '0'], ['3', 'さくら', '', '0']]);

        // A pupil plays on a page of their own: the teacher sees the drill under way, then its result.
        const pupil = await openAs(await fixture.browser(), fixture, 'さくら');
        await pupil.getByRole('button', { name: 'はじめる' }).click();
        await until(async () => (await shownTable(page))[2][2] === 'ドリルちゅう', 'the drill under way on the table');
        await playDrill(pupil, { wrongAt: new Set([7]) });
        assert.equal(await valueOf(pupil, 'score'), '99てん');
        await until(async () => (await shownTable(page))[2][3] === '1', 'the drill on the table');
        const row = (await shownTable(page))[2];
        assert.equal(row[2], '');
        assert.equal(row[5], '99てん');
        assert.match(row[4], /^\d+:\d\d\.\d$/);
        assert.equal(row[6], row[4]);
        assert.deepEqual(page.problems, []);

        // Signed out, the cookie opens nothing any more.
        await page.getByRole('button', { name: 'でる' }).click();
        await page.waitForSelector('body[data-ready="sign-in"]');
        assert.equal((await request(fixture, 'api/teacher/table?operation=0&level=0', { cookie: `pelmora_teacher=${cookie.value}` })).status, 401);
    },

    async startTheClassAskedFirst(fixture) {
        const teacher = await openTeacherPage(await fixture.browser(), fixture);
        await signIn(teacher);
        const pupil = await openAs(await fixture.browser(), fixture, 'あおい');
        await pupil.waitForSelector('body[data-live="open"]');
        await teacher.getByLabel('モード').selectOption({ label: 'ひき算 むずかしい' });
        await teacher.getByLabel('シート ばんごう').fill('4242');

        // The question's default is やめる: Enter starts nothing.
        await teacher.getByRole('button', { name: 'いっせい スタート' }).click();
        const question = teacher.getByRole('dialog');
        assert.equal(await question.locator('.text').textContent(),
                     'クラスの みんなの まどで いま はじめます。\n\nひき算 むずかしい\nシート ばんごう 4242\n\nはじめますか？');
        assert.equal(await teacher.evaluate(() => document.activeElement.textContent), 'やめる');
        await teacher.keyboard.press('Enter');
        await until(async () => !(await question.isVisible()), 'the question closed');
        assert.deepEqual(fixture.sql('SELECT count(*) FROM class_starts'), [['0']]);

        // A sheet number out of range is told, not asked.
        await teacher.getByLabel('シート ばんごう').fill('4294967296');
        await teacher.getByRole('button', { name: 'いっせい スタート' }).click();
        assert.equal(await teacher.locator('#message').textContent(), 'シート ばんごうは 0 から 4294967295 まで です。');
        assert.equal(await question.isVisible(), false);

        await teacher.getByLabel('シート ばんごう').fill('4242');
        await teacher.getByRole('button', { name: 'いっせい スタート' }).click();
        await teacher.getByRole('button', { name: 'はじめる' }).click();
        await until(async () => (await valueOf(pupil, 'status')) === '左－上', 'the pupil\'s page started');
        assert.equal(await teacher.locator('#message').textContent(), 'いっせい スタート: ひき算 むずかしい（シート ばんごう 4242）');
        assert.deepEqual(fixture.sql('SELECT operation, level, sheet FROM class_starts'), [['1', '1', '4242']]);
    },

    async classCsvDownloaded(fixture) {
        for (const [name, score] of [['さくら', 97], ['あおい', 100], ['さくら', 88]])
            assert.equal((await request(fixture, 'api/drills', { method: 'POST', body: drillBody(fixture.childId(name), score) })).status, 201);
        const page = await openTeacherPage(await fixture.browser({ acceptDownloads: true }), fixture);
        await signIn(page);
        const downloading = page.waitForEvent('download');
        await page.getByRole('link', { name: 'CSV（この しゅう）' }).click();
        const download = await downloading;
        assert.match(download.suggestedFilename(), /^クラスの-きろく-\d+-\d+〜\d+-\d+\.csv$/);
        const text = fs.readFileSync(await download.path(), 'utf8');
        assert.equal(text.charCodeAt(0), 0xfeff, 'a byte order mark, as the window writes it');
        const [heading, ...lines] = text.slice(1).trim().split(/\r?\n/).map(line => line.split(','));
        const column = name => heading.indexOf(name);
        assert.deepEqual(heading.slice(0, 2), ['出席番号', 'なまえ']);
        // By 出席番号, each child's oldest first, the child without a number left out.
        assert.deepEqual(lines.map(cells => [cells[0], cells[column('なまえ')], cells[column('点数')], cells[column('シート')]]),
                         [['1', 'あおい', '100', '4242'], ['3', 'さくら', '97', '4242'], ['3', 'さくら', '88', '4242']]);
    },

    async reportForParentsDownloaded(fixture) {
        for (const name of ['さくら', 'あおい'])
            assert.equal((await request(fixture, 'api/drills', { method: 'POST', body: drillBody(fixture.childId(name)) })).status, 201);
        const page = await openTeacherPage(await fixture.browser({ acceptDownloads: true }), fixture);
        await signIn(page);
        const downloading = page.waitForEvent('download');
        await page.getByRole('link', { name: 'おたより（クラスで 1 つの PDF）' }).click();
        const download = await downloading;
        assert.match(download.suggestedFilename(), /^おたより-.+\.pdf$/);
        const pdf = await download.path();
        // A page a child, in 出席番号 order, as the window's report has them.
        const pages = Number(/Pages:\s+(\d+)/.exec(fixture.run('/usr/bin/pdfinfo', [pdf]))[1]);
        assert.equal(pages, 3);
        const names = [1, 2, 3].map(n => fixture.run('/usr/bin/pdftotext', ['-f', String(n), '-l', String(n), pdf, '-']));
        assert.ok(names[0].includes('あおい'), names[0]);
        assert.ok(names[1].includes(MarkupName), names[1]);
        assert.ok(names[2].includes('さくら'), names[2]);
        assert.ok(!names.some(text => text.includes('ゆう')));
    },

    // A child chosen by 出席番号: that child's page alone, named by the number; or every child's,
    // each a file of its own, as the window writes them.
    async childReportsDownloaded(fixture) {
        for (const [name, ms] of [['さくら', 71200], ['あおい', 64300], [MarkupName, 58900]])
            assert.equal((await request(fixture, 'api/drills', { method: 'POST', body: drillBody(fixture.childId(name), 100, ms) })).status, 201);
        const page = await openTeacherPage(await fixture.browser({ acceptDownloads: true }), fixture);
        await signIn(page);
        const choice = page.getByLabel('おたよりの こども');
        assert.deepEqual(await choice.locator('option').allTextContents(),
                         ['みんな（ひとり 1 つずつ）', '1 あおい', `2 ${MarkupName}`, '3 さくら']);
        const pdfText = async download => {
            const pdf = await download.path();
            const pages = Number(/Pages:\s+(\d+)/.exec(fixture.run('/usr/bin/pdfinfo', [pdf]))[1]);
            return { name: download.suggestedFilename(), pages, text: fixture.run('/usr/bin/pdftotext', [pdf, '-']) };
        };

        await choice.selectOption({ label: '3 さくら' });
        const downloading = page.waitForEvent('download');
        await page.getByRole('link', { name: 'おたより（ひとりずつの PDF）' }).click();
        const sakura = await pdfText(await downloading);
        assert.equal(sakura.name, 'おたより-03.pdf');
        assert.equal(sakura.pages, 1);
        assert.ok(sakura.text.includes('さくら') && sakura.text.includes('1:11.2'), sakura.text);
        for (const other of ['あおい', '1:04.3', MarkupName, '0:58.9', 'ゆう'])
            assert.ok(!sakura.text.includes(other), `${other} in: ${sakura.text}`);

        await choice.selectOption({ label: 'みんな（ひとり 1 つずつ）' });
        const files = [];
        page.on('download', download => files.push(download));
        await page.getByRole('link', { name: 'おたより（ひとりずつの PDF）' }).click();
        await until(async () => files.length === 3, 'three files');
        const every = await Promise.all(files.map(pdfText));
        assert.deepEqual(every.map(file => [file.name, file.pages]).sort(),
                         [['おたより-01.pdf', 1], ['おたより-02.pdf', 1], ['おたより-03.pdf', 1]]);
        const markup = every.find(file => file.name === 'おたより-02.pdf');
        assert.ok(markup.text.includes(MarkupName) && markup.text.includes('0:58.9'), markup.text);
        assert.ok(!markup.text.includes('さくら'));

        // A number that is no child's, or no number, is refused; the cookie's session is needed.
        const cookie = await teacherCookie(page.context());
        for (const [number, status] of [['9', 404], ['0', 422], ['1;2', 422], ['%E3%81%82', 422]])
            assert.equal((await request(fixture, `api/teacher/report.pdf?operation=0&level=0&number=${number}`,
                                        { cookie: `${cookie.name}=${cookie.value}` })).status, status, number);
        assert.equal((await request(fixture, 'api/teacher/report.pdf?operation=0&level=0&number=1')).status, 401);
        assert.deepEqual(page.problems, []);
    },

    async rosterUploadedAsTheWindowTakesIt(fixture) {
        const page = await openTeacherPage(await fixture.browser(), fixture);
        await signIn(page);
        const names = () => fixture.sql('SELECT pupil_number, name FROM children ORDER BY id').map(row => row.join(' '));
        const before = names();
        // As Excel on a Japanese Windows writes it: Shift_JIS.
        const upload = async text => {
            const buffer = execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: text });
            await page.locator('#roster-file').setInputFiles({ name: 'めいぼ.csv', mimeType: 'text/csv', buffer });
        };
        const message = () => page.locator('#message').textContent();

        await upload('出席番号,なまえ\r\n1,あおい\r\n2,\r\n');
        await until(async () => (await message()) !== '', 'the roster refused');
        assert.match(await message(), /^めいぼを よみこめませんでした。だれも ついか していません。\n3 行め: /);
        assert.deepEqual(names(), before);

        await upload('出席番号,なまえ\r\n1,あおい\r\n4,はると\r\n');
        await until(async () => (await message()).startsWith('めいぼを よみこみました'), 'the roster taken');
        assert.equal(await message(), 'めいぼを よみこみました: 2 にん（あたらしく 1 にん、なまえを かえた 0 にん、ばんごうが かわった 0 にん）');
        await until(async () => (await shownTable(page)).length === 4, 'the new child on the table');
        assert.deepEqual((await shownTable(page))[3].slice(0, 2), ['4', 'はると']);

        // A rename is asked first, やめる the default: Enter changes nothing.
        await upload('1,あおいちゃん\r\n');
        const question = page.getByRole('dialog', { name: 'なまえを かえる' });
        await question.waitFor();
        assert.match(await question.locator('.text').textContent(), /^この めいぼで 1 にんの なまえが かわります。\n\n1 ばん あおい → あおいちゃん/);
        assert.equal(await page.evaluate(() => document.activeElement.textContent), 'やめる');
        await page.keyboard.press('Enter');
        await until(async () => (await message()) === 'めいぼを よみこみませんでした。だれの なまえも かえていません。', 'the renames declined');
        assert.equal(fixture.childId('あおい') > 0, true);

        // Another teacher renames her while this one is asked: the answer given was to another
        // plan, so nothing changes and the question comes again.
        await upload('1,あおいちゃん\r\n');
        await question.waitFor();
        fixture.sql("UPDATE children SET name = 'あおいさん' WHERE pupil_number = 1");
        await question.getByRole('button', { name: 'なまえを かえる' }).click();
        await until(async () => /^きいている あいだに クラスの なまえが かわりました。/.test(
            await question.locator('.text').textContent()), 'asked again');
        assert.match(await question.locator('.text').textContent(), /1 ばん あおいさん → あおいちゃん/);
        assert.ok(names().includes('1 あおいさん'), names().join(', '));
        await question.getByRole('button', { name: 'なまえを かえる' }).click();
        await until(async () => (await shownTable(page))[0][1] === 'あおいちゃん', 'the renamed child on the table');
        // The refusal and the questions above are answers the page expects, not faults.
        assert.deepEqual(page.problems.filter(problem => !/status of (409|422)/.test(problem)), []);
    },

    async refusedWithoutTheSession(fixture) {
        const teacherContext = await fixture.browser();
        const teacher = await openTeacherPage(teacherContext, fixture);
        await signIn(teacher);
        const cookie = `pelmora_teacher=${(await teacherCookie(teacherContext)).value}`;
        const origin = new URL(fixture.url).origin;

        // A pupil's page, of the same origin but without the teacher's cookie.
        const pupil = await openAs(await fixture.browser(), fixture, 'あおい');
        const statuses = await pupil.evaluate(async () => {
            const post = (path, body) => fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                                       body: JSON.stringify(body) });
            const closed = await new Promise(resolve => {
                const socket = new WebSocket(new URL('api/teacher/live', location.href).href.replace('http', 'ws'));
                socket.onclose = () => resolve(true);
                setTimeout(() => resolve(false), 5000);
            });
            return { table: (await fetch('api/teacher/table?operation=0&level=0')).status,
                     roster: (await post('api/teacher/roster', { csv: btoa('9,x'), renames: true })).status,
                     csv: (await fetch('api/teacher/class.csv')).status,
                     report: (await fetch('api/teacher/report.pdf?operation=0&level=0')).status,
                     start: (await post('api/teacher/start', { operation: 0, level: 0, sheet: '' })).status,
                     signOut: (await post('api/teacher/signout', {})).status, liveClosed: closed };
        });
        assert.deepEqual(statuses, { table: 401, roster: 401, csv: 401, report: 401, start: 401, signOut: 401, liveClosed: true });

        // The teacher's cookie sent by another site's page, or with no Origin: nothing changes.
        for (const from of ['http://elsewhere.example', null]) {
            const answer = await request(fixture, 'api/teacher/start', { method: 'POST', cookie, origin: from,
                                                                           body: { operation: 0, level: 0, sheet: '' } });
            assert.equal(answer.status, 403, `from ${from}`);
        }
        assert.equal((await request(fixture, 'api/teacher/start', { method: 'POST', cookie: 'pelmora_teacher=forged', origin,
                                                                    body: { operation: 0, level: 0, sheet: '' } })).status, 401);
        assert.deepEqual(fixture.sql('SELECT count(*) FROM class_starts'), [['0']]);
        // A sign-in posted by another site is refused before any password is tried.
        assert.equal((await request(fixture, 'api/teacher/session', { method: 'POST', origin: 'http://elsewhere.example',
                                                                      body: { login: TeacherLogin, password: TeacherPassword } })).status, 403);
        // And the teacher's own, from the page's origin, still works.
        assert.equal((await request(fixture, 'api/teacher/start', { method: 'POST', cookie, origin,
                                                                    body: { operation: 2, level: 0, sheet: '' } })).status, 200);
    },

    // On a tablet every control is a finger's size, and a long name in the child picker leaves
    // the report's buttons on the picker's line; with a mouse the controls stay as small as they were.
    async controlsSizedForTouch(fixture) {
        fixture.sql(`INSERT INTO children (name, pupil_number) VALUES ('${'ながい'.repeat(12)} なまえの こども', 4)`);
        const controls = 'button:visible, .button:visible, select:visible, input:visible';
        const heights = page => page.locator(controls).evaluateAll(
            elements => elements.map(element => [element.id, Math.round(element.getBoundingClientRect().height)]));
        const tops = page => page.locator('#report, #report-child, #child-report').evaluateAll(
            elements => elements.map(element => Math.round(element.getBoundingClientRect().top)));

        const tablet = await openTeacherPage(await fixture.browser({ viewport: { width: 820, height: 1180 }, isMobile: true,
                                                                    hasTouch: true }), fixture);
        const small = async () => (await heights(tablet)).filter(([, height]) => height < 44);
        assert.deepEqual(await small(), []);
        await signIn(tablet);
        await tablet.selectOption('#report-child', '4');
        assert.deepEqual(await small(), []);
        const [reportTop, ...childTops] = await tops(tablet);
        assert.ok(childTops.every(top => Math.abs(top - childTops[0]) <= 2), childTops.join(' '));
        assert.ok(childTops[0] >= reportTop, `${reportTop} ${childTops}`);

        const desktop = await openTeacherPage(await fixture.browser(), fixture);
        await signIn(desktop);
        await desktop.selectOption('#report-child', '4');
        assert.ok((await heights(desktop)).every(([, height]) => height < 44), JSON.stringify(await heights(desktop)));
        const desktopTops = await tops(desktop);
        assert.ok(desktopTops.every(top => Math.abs(top - desktopTops[0]) <= 2), desktopTops.join(' '));
        assert.deepEqual(tablet.problems, []);
        assert.deepEqual(desktop.problems, []);
    },

    async markupNameShownAsText(fixture) {
        const page = await openTeacherPage(await fixture.browser(), fixture);
        await signIn(page);
        const cell = page.locator('#rows tr').nth(1).locator('td').nth(1);
        assert.equal(await cell.textContent(), MarkupName);
        assert.equal(await page.locator('#class-table img').count(), 0);
        const response = await page.request.get(new URL('teacher.html', fixture.url).href);
        const policy = response.headers()['content-security-policy'];
        assert.match(policy, /script-src 'self'/);
        assert.doesNotMatch(policy, /unsafe-inline/);
        // No image was made of the name (counted above), so no handler of one can run.
        assert.deepEqual(page.problems, []);
    },

    // Over HTTPS: the cookie Secure, the table read and told of changes, and a pupil's page
    // hearing the teacher's start and filing a drill, both live channels over wss.
    async overHttps(fixture) {
        await fixture.stopServer();
        await fixture.startHttpsServer();
        assert.match(fixture.url, /^https:\/\/127\.0\.0\.1:\d+\/$/);
        const sockets = [];
        const watchSockets = page => page.on('websocket', socket => {
            const seen = { url: socket.url(), closed: false };
            socket.on('close', () => { seen.closed = true; });
            sockets.push(seen);
        });
        const teacherContext = await fixture.browser({ ignoreHTTPSErrors: true });
        const teacherTab = teacherContext.pages()[0] ?? await teacherContext.newPage();
        watchSockets(teacherTab);
        const teacher = await openTeacherPage(teacherContext, fixture);
        assert.deepEqual(await signIn(teacher), { status: 204 });
        const cookie = await teacherCookie(teacherContext);
        assert.equal(cookie.secure, true);
        assert.equal(cookie.httpOnly, true);
        assert.equal(cookie.sameSite, 'Strict');
        assert.deepEqual((await shownTable(teacher)).map(row => row.slice(0, 4)),
                         [['1', 'あおい', '', '0'], ['2', MarkupName, '', '0'], ['3', 'さくら', '', '0']]);

        const pupilContext = await fixture.browser({ ignoreHTTPSErrors: true });
        const pupilTab = pupilContext.pages()[0] ?? await pupilContext.newPage();
        watchSockets(pupilTab);
        const pupil = await openAs(pupilContext, fixture, 'あおい', pupilTab);
        await pupil.waitForSelector('body[data-live="open"]');
        fixture.sql('INSERT INTO class_starts (operation, level, sheet) VALUES (0, 0, 4242)');
        await until(async () => (await valueOf(pupil, 'status')) === '左＋上', 'the start heard over wss');
        await playDrill(pupil);
        await until(async () => (await filedDrills(fixture)).length === 1, 'the drill on the server');
        await until(async () => (await shownTable(teacher))[0][3] === '1', 'the drill on the teacher\'s table');

        const origin = new URL(fixture.url).host;
        assert.deepEqual(sockets.map(socket => socket.url).sort(),
                         [`wss://${origin}/api/live`, `wss://${origin}/api/teacher/live`]);
        assert.deepEqual(sockets.filter(socket => socket.closed), []);
        assert.deepEqual(teacher.problems, []);
        assert.deepEqual(pupil.problems, []);
    },

    async wrongPasswordsSlowDown(fixture) {
        const page = await openTeacherPage(await fixture.browser(), fixture);
        for (let i = 0; i < 5; ++i)
            assert.equal((await signIn(page, TeacherLogin, `guess-${i}`)).status, 401);
        // The sixth try, even with the right password, waits; the page says how long.
        const held = await signIn(page);
        assert.equal(held.status, 429);
        assert.ok(Number(held.retryAfter) >= 1 && Number(held.retryAfter) <= 60, held.retryAfter);
        assert.equal(held.message, `まちがいが つづきました。${held.retryAfter} びょう まってから ためしてください。`);
        // Nothing was tried meanwhile: a login that does not exist is held back the same way.
        assert.equal((await signIn(page, 'nobody_here', 'x')).status, 429);
    },
};

await runCase(cases, Class, addTeacher);
