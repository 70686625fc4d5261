// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Driving the teacher's page, for the browser tests and the screenshots: a teacher's login of
// the class (a member of pelmora_teacher with a password), signing in, the table as shown.

export const TeacherLogin = 'sensei';
export const TeacherPassword = 'kokuban-2027';

// The class's server checks passwords only when run-postgres.sh was given --passwords.
export function addTeacher(fixture, login = TeacherLogin, password = TeacherPassword) {
    fixture.sql(`CREATE ROLE ${login} LOGIN PASSWORD '${password}' IN ROLE pelmora_teacher`);
}

export async function openTeacherPage(context, fixture) {
    const page = context.pages()[0] ?? await context.newPage();
    page.problems = [];
    page.on('pageerror', error => page.problems.push(error.message));
    page.on('console', message => {
        if (message.type() === 'error')
            page.problems.push(message.text());
    });
    page.on('dialog', dialog => { page.problems.push(`a dialog: ${dialog.message()}`); dialog.dismiss(); });
    await page.goto(new URL('teacher.html', fixture.url).href);
    await page.waitForSelector('body[data-ready="sign-in"]');
    return page;
}

// Signs in; resolves once the table is shown, or with the message the page showed instead.
export async function signIn(page, login = TeacherLogin, password = TeacherPassword) {
    await page.getByLabel('ログイン名').fill(login);
    await page.getByLabel('パスワード').fill(password);
    // The message of an earlier try is cleared, so that the one waited for below is this try's.
    await page.locator('#sign-in-message').evaluate(line => { line.textContent = ''; });
    const answered = page.waitForResponse(response => response.url().endsWith('/api/teacher/session'));
    await page.getByRole('button', { name: 'はいる' }).click();
    const response = await answered;
    if (response.status() === 204) {
        await page.waitForSelector('body[data-ready="class"]');
        // The refusals before it are the browser's own complaints of a 401, not the page's.
        page.problems = page.problems.filter(problem => !/status of 40[13]/.test(problem));
        return { status: 204 };
    }
    await page.waitForFunction(() => document.getElementById('sign-in-message').textContent !== '');
    return { status: response.status(), retryAfter: response.headers()['retry-after'],
             message: await page.locator('#sign-in-message').textContent() };
}

// The table's rows as the page shows them, each a list of its cells' texts.
export async function shownTable(page) {
    return page.locator('#rows tr').evaluateAll(rows => rows.map(row => [...row.cells].map(cell => cell.textContent)));
}
