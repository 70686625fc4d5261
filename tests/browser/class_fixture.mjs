// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One class for one browser test: a database of its own on the private PostgreSQL server that
// run-postgres.sh started, readied by `pelmora --class-setup`, a pupils' login, the children
// given, and pelmora-server on a free port of its own logged in as that pupil. Debian's chromium
// with a profile folder of its own. Everything lives in one scratch folder, removed at the end.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';

const server = process.env.PELMORA_TEST_DATABASE;
const control = process.env.PELMORA_TEST_DATABASE_CONTROL;
const binFolder = process.env.PELMORA_BIN;
const ChromiumArguments = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'];

function chromiumPath() {
    if (fs.existsSync('/usr/bin/chromium'))
        return '/usr/bin/chromium';
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

export class ClassFixture {
    static async create(children) {
        if (!server || !binFolder)
            throw new Error('run under run-postgres.sh with PELMORA_BIN set');
        const fixture = new ClassFixture();
        await fixture.setUp(children);
        return fixture;
    }

    constructor() {
        this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-browser-'));
        this.env = { PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: path.join(this.scratch, 'home'),
                     XDG_RUNTIME_DIR: path.join(this.scratch, 'run'), XDG_CONFIG_HOME: path.join(this.scratch, 'config'),
                     XDG_DATA_HOME: path.join(this.scratch, 'data'), XDG_CACHE_HOME: path.join(this.scratch, 'cache'),
                     QT_QPA_PLATFORM: 'offscreen' };
        for (const folder of ['home', 'run', 'config', 'data', 'cache'])
            fs.mkdirSync(path.join(this.scratch, folder), { mode: 0o700 });
        this.database = `pelmora_browser_${process.pid}`;
        this.contexts = [];
    }

    // Runs SQL as the superuser on the class's database; the rows as arrays of texts.
    sql(statement, database = this.database) {
        const out = execFileSync('psql', [`${server} dbname=${database}`, '-qAtX', '-F', '\t', '-v', 'ON_ERROR_STOP=1',
                                          '-c', statement], { encoding: 'utf8', env: this.env });
        return out.split('\n').filter(line => line !== '').map(line => line.split('\t'));
    }

    // A program of the build's bin/ folder, or one of the system's by its whole path.
    run(program, args) {
        return execFileSync(path.resolve(binFolder, program), args,
                            { encoding: 'utf8', env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
    }

    async setUp(children) {
        this.makeClassDatabase(this.database, children);
        await this.startServer();
    }

    // A class's database readied as a school's administrator does, the children given.
    makeClassDatabase(database, children) {
        execFileSync('psql', [server, '-qX', '-c', `CREATE DATABASE ${database}`], { env: this.env });
        const grants = this.run('pelmora', ['--class-setup', '--class-db', `${server} dbname=${database}`]);
        this.sql(`DO $$BEGIN
                    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pelmora_teacher') THEN CREATE ROLE pelmora_teacher NOLOGIN; END IF;
                    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pelmora_pupil') THEN CREATE ROLE pelmora_pupil NOLOGIN; END IF;
                    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pupils_browser') THEN CREATE ROLE pupils_browser LOGIN IN ROLE pelmora_pupil; END IF;
                  END$$`, database);
        this.sql(grants.split('\n').filter(line => line.startsWith('GRANT')).join('\n'), database);
        for (const [number, name] of children)
            this.sql(`INSERT INTO children (name, pupil_number) VALUES ('${name}', ${number ?? 'NULL'})`, database);
    }

    // On a free port, or on the given one (a server started again where the pages know it).
    async startServer(port = 0) {
        await this.spawnServer(['--class-db', `${this.pupilLogin()} dbname=${this.database}`, '--listen', `127.0.0.1:${port}`]);
    }

    // A school's server: each class by its name, from its database, named in a configuration file,
    // with the server's password in it as a school's administrator may keep it there (the pupils'
    // login is trusted here, so it is never checked; a teacher's sign-in must not send it).
    async startSchool(classes) {
        const config = path.join(this.scratch, 'server.conf');
        const lines = Object.entries(classes).map(
            ([name, database]) => `${name} = "${this.pupilLogin()} dbname=${database} password=the-servers-own"`);
        fs.writeFileSync(config, `[classes]\n${lines.join('\n')}\n[server]\nlisten = 127.0.0.1:0\n`);
        await this.spawnServer(['--config', config]);
    }

    // The same over HTTPS, with a self-signed certificate made here for 127.0.0.1: a browser
    // trusts it only when its context is given ignoreHTTPSErrors.
    async startHttpsServer() {
        const certificate = path.join(this.scratch, 'server.crt');
        const key = path.join(this.scratch, 'server.key');
        execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
                                 '-days', '1', '-subj', '/CN=localhost', '-addext', 'subjectAltName=IP:127.0.0.1',
                                 '-keyout', key, '-out', certificate], { env: this.env, stdio: 'ignore' });
        await this.spawnServer(['--class-db', `${this.pupilLogin()} dbname=${this.database}`, '--listen', '127.0.0.1:0',
                                '--tls-certificate', certificate, '--tls-key', key]);
    }

    pupilLogin() { return server.replace(/user=\S+/, 'user=pupils_browser'); }

    async spawnServer(args) {
        this.server = spawn(path.join(binFolder, 'pelmora-server'), args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
        this.serverLog = '';
        this.server.stderr.on('data', data => { this.serverLog += data; });
        const lines = readline.createInterface({ input: this.server.stdout });
        this.url = await new Promise((resolve, reject) => {
            lines.once('line', resolve);
            this.server.once('exit', status => reject(new Error(`pelmora-server ended (${status}): ${this.serverLog}`)));
        });
    }

    async stopServer() {
        this.server.kill('SIGTERM');
        if (this.server.exitCode === null)
            await new Promise(resolve => this.server.once('exit', resolve));
    }

    childId(name) {
        return Number(this.sql(`SELECT id FROM children WHERE name = '${name}'`)[0][0]);
    }

    stopDatabase() { execFileSync('sh', ['-c', `${control} stop`]); }
    startDatabase() { execFileSync('sh', ['-c', `${control} start`]); }

    // A browser of its own: a fresh profile folder; options as Playwright's newContext takes them.
    async browser(options = {}) {
        const profile = fs.mkdtempSync(path.join(this.scratch, 'profile-'));
        const context = await chromium.launchPersistentContext(profile, {
            executablePath: chromiumPath(),
            headless: true,
            args: ChromiumArguments,
            viewport: { width: 1366, height: 768 },
            ...options,
        });
        this.contexts.push(context);
        return context;
    }

    // One browser for many pupils: each newContext() is a device of its own (its own storage),
    // with its page in front, as on a class's tablets.
    async sharedBrowser() {
        const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: ChromiumArguments });
        this.contexts.push(browser);
        return browser;
    }

    async close() {
        for (const context of this.contexts)
            await context.close().catch(() => {});
        if (this.server)
            await this.stopServer();
        fs.rmSync(this.scratch, { recursive: true, force: true });
    }
}

// Runs the case named on the command line with a class of its own (`prepare` readies it further),
// prints "ok - CASE" or "not ok - CASE" with what the server said, and ends the process with its status.
export async function runCase(cases, children, prepare = () => {}) {
    const name = process.argv[2];
    if (!cases[name]) {
        console.error(`usage: ${path.basename(process.argv[1])} ${Object.keys(cases).join('|')}`);
        process.exit(2);
    }
    const fixture = await ClassFixture.create(children);
    let failed = false;
    try {
        prepare(fixture);
        await cases[name](fixture);
        console.log(`ok - ${name}`);
    } catch (error) {
        failed = true;
        console.log(`not ok - ${name}\n${error.stack}\npelmora-server said:\n${fixture.serverLog}`);
    } finally {
        await fixture.close();
    }
    process.exit(failed ? 1 : 0);
}
