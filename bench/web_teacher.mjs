// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's page against the real pelmora-server and a PostgreSQL server that checks
// passwords: how long a sign-in takes (right and wrong), how long wrong passwords are held back
// after five (the sixth try's answer and Retry-After, then tries every 250 ms until one is taken
// again), and how soon a drill filed by a pupil shows on the teacher's table (DRILLS drills, one
// every 300 ms, from the POST's 201 to the row changed in the page, both on this machine's clock).
//   run-postgres.sh --passwords node bench/web_teacher.mjs [DRILLS]   (PELMORA_BIN: the build's bin/)

import { ClassFixture } from '../tests/browser/class_fixture.mjs';
import { TeacherLogin, TeacherPassword, addTeacher, openTeacherPage, signIn } from '../tests/browser/teacher_driver.mjs';

const drills = Number(process.argv[2] ?? 30);
const fixture = await ClassFixture.create([[1, 'あおい'], [2, 'いつき'], [3, 'さくら']]);
addTeacher(fixture);
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const origin = new URL(fixture.url).origin;
const trySignIn = async password => {
    const began = performance.now();
    const answer = await fetch(new URL('api/teacher/session', fixture.url), {
        method: 'POST', headers: { 'Content-Type': 'application/json', Origin: origin },
        body: JSON.stringify({ login: TeacherLogin, password }) });
    return { status: answer.status, retryAfter: answer.headers.get('retry-after'), ms: performance.now() - began };
};
try {
    const right = [];
    for (let i = 0; i < 5; ++i)
        right.push((await trySignIn(TeacherPassword)).ms);
    const wrong = [];
    for (let i = 0; i < 5; ++i)
        wrong.push(await trySignIn(`guess-${i}`));
    const fifthAt = performance.now();
    const held = await trySignIn(TeacherPassword);
    let tries = 1;
    let taken;
    while ((taken = await trySignIn(TeacherPassword)).status === 429) {
        ++tries;
        await new Promise(resolve => setTimeout(resolve, 250));
    }
    const heldMs = performance.now() - fifthAt;

    const page = await openTeacherPage(await fixture.browser(), fixture);
    await signIn(page);
    await page.waitForTimeout(500); // the live channel connected
    const child = fixture.childId('いつき');
    const delays = [];
    for (let i = 0; i < drills; ++i) {
        const shown = page.evaluate(count => new Promise(resolve => {
            const check = () => {
                const cells = document.querySelectorAll('#rows tr')[1]?.cells;
                if (cells && cells[3].textContent === String(count)) {
                    resolve(Date.now());
                    return true;
                }
                return false;
            };
            if (!check())
                new MutationObserver((_, observer) => { if (check()) observer.disconnect(); })
                    .observe(document.getElementById('rows'), { childList: true, subtree: true, characterData: true });
        }), i + 1);
        const answer = await fetch(new URL('api/drills', fixture.url), {
            method: 'POST', headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ id: crypto.randomUUID(), childId: child, operation: 0, level: 0, durationMs: 60000 + i,
                                   score: 100, missed: [], sheet: 1, ageMs: 0 }) });
        const filedAt = Date.now();
        if (answer.status !== 201)
            throw new Error(`drill ${i}: ${answer.status}`);
        delays.push((await shown) - filedAt);
        await new Promise(resolve => setTimeout(resolve, 300));
    }
    const ms = value => `${Math.round(value)} ms`;
    console.log('| Figure | Value |\n|---|---|');
    console.log(`| right password → 204, 5 tries: median / worst | ${ms(percentile(right, 0.5))} / ${ms(Math.max(...right))} |`);
    console.log(`| wrong password → 401, 5 tries: median / worst | ${ms(percentile(wrong.map(w => w.ms), 0.5))} / ${ms(Math.max(...wrong.map(w => w.ms)))} |`);
    console.log(`| the sixth try (right password): status, Retry-After, answered in | ${held.status}, ${held.retryAfter} s, ${ms(held.ms)} |`);
    console.log(`| held back after the fifth wrong one: tries refused / until taken again | ${tries} / ${(heldMs / 1000).toFixed(1)} s (then ${taken.status}) |`);
    console.log(`| drill's 201 → teacher's table shows it, ${drills} drills: p50 / p99 / worst | ${ms(percentile(delays, 0.5))} / ${ms(percentile(delays, 0.99))} / ${ms(Math.max(...delays))} |`);
} finally {
    await fixture.close();
}
