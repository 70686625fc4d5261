// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Driving the class's page as a child does, for the browser tests, the screenshots and the bench.

import assert from 'node:assert/strict';

// Counts the sounds the page plays; a headless page may refuse to play them, and that is fine.
const countSounds = () => {
    window.soundsPlayed = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
        window.soundsPlayed.push(new URL(this.src).pathname);
        return play.call(this);
    };
};

// Opens the class's page and chooses the child. page.problems collects what the browser reports
// against the page: script errors, refused loads, Content-Security-Policy violations.
export async function openAs(context, fixture, name, page = null) {
    page ??= context.pages()[0] ?? await context.newPage();
    page.problems = [];
    page.on('pageerror', error => page.problems.push(error.message));
    page.on('console', message => {
        if (message.type() === 'error')
            page.problems.push(message.text());
    });
    await page.addInitScript(countSounds);
    await page.goto(fixture.url);
    await page.getByRole('button', { name: new RegExp(`${name}$`) }).click();
    await page.waitForSelector('body[data-ready="drill"]');
    return page;
}

// The grid as the page shows it: the corner, the column and row numbers, and the right answers.
export async function shownGrid(page) {
    const grid = await page.evaluate(() => {
        const boxes = [...document.querySelectorAll('#grid input')];
        return { corner: boxes[0].value, operation: boxes[0].getAttribute('aria-label'),
                 columns: boxes.slice(1, 11).map(b => b.value),
                 rows: Array.from({ length: 10 }, (_, r) => boxes[11 + r * 11].value) };
    });
    const combine = { 'けいさん たし算': (l, t) => l + t, 'けいさん ひき算': (l, t) => l - t,
                      'けいさん 九九': (l, t) => l * t }[grid.operation];
    grid.answers = [];
    if (combine) {
        for (let k = 1; k <= 100; ++k)
            grid.answers[k] = combine(Number(grid.rows[Math.floor((k - 1) / 10)]), Number(grid.columns[(k - 1) % 10]));
    }
    return grid;
}

export const cell = (page, k) => page.locator(`#grid input[data-cell="${k}"]`);
export const valueOf = (page, id) => page.locator(`#${id}`).inputValue();
export const backgroundOf = locator => locator.evaluate(box => getComputedStyle(box).backgroundColor);

// Plays the drill on screen from cell `from`, which has the focus, to cell `last`, by keyboard
// or by the number pad, with a wrong answer first in the cells of wrongAt.
export async function playDrill(page, { wrongAt = new Set(), pad = false, from = 1, last = 100 } = {}) {
    const { answers } = await shownGrid(page);
    const typeAndEnter = async (text, k) => {
        if (pad) {
            for (const digit of text)
                await page.locator(`#pad button[data-key="${digit}"]`).tap();
            await page.getByRole('button', { name: 'Enter', exact: true }).tap();
        } else {
            await page.keyboard.type(text);
            await page.keyboard.press(k % 2 ? 'Enter' : 'NumpadEnter');
        }
    };
    for (let k = from; k <= last; ++k) {
        if (wrongAt.has(k)) {
            await typeAndEnter(String(answers[k] + 1), k);
            assert.equal(await valueOf(page, 'status'), 'ちがいます');
            assert.equal(await cell(page, k).inputValue(), String(answers[k] + 1), 'a wrong answer stays in its cell');
            if (pad) {
                for (const _ of String(answers[k] + 1))
                    await page.locator('#pad button[data-key="erase"]').tap();
            } else {
                await cell(page, k).selectText();
            }
        }
        await typeAndEnter(String(answers[k]), k);
    }
}

export async function filedDrills(fixture) {
    return fixture.sql(`SELECT d.child_id, d.operation, d.level, d.score, d.seed,
                               (SELECT string_agg(left_number || '+' || top_number || '=' || result, ',') FROM missed_facts m WHERE m.drill_id = d.id)
                        FROM drills d ORDER BY d.id`);
}

export async function until(condition, what) {
    for (let i = 0; i < 600; ++i) {
        if (await condition())
            return;
        await new Promise(resolve => setTimeout(resolve, 50));
    }
    assert.fail(`waited in vain for ${what}`);
}
