'use strict';
// What the page's tests share: the site served on 127.0.0.1, Debian's
// Chromium driven by playwright-core, the editor's screen coordinates.
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.MORVANE_WEB_SITE || path.join(root, 'build-web', 'site');
const outDir = process.env.MORVANE_WEB_OUT || path.join(root, 'build-web', 'test-out');

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

// Serves the site's files (nothing outside it) on 127.0.0.1 at a free port.
function serve() {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
        const file = path.join(site, name.endsWith('/') ? name + 'index.html' : name);
        if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
    });
}

// Debian's Chromium: MORVANE_CHROMIUM, else the first on PATH.
function chromiumPath() {
    if (process.env.MORVANE_CHROMIUM)
        return process.env.MORVANE_CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
        } catch (e) {
            // not this one
        }
    }
    throw new Error('No chromium on PATH: install Debian\'s chromium or set MORVANE_CHROMIUM');
}

// A browser with a new, empty profile of its own; its storage lasts as long as it.
async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0)
        args.push('--no-sandbox');
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath(),
        headless: true,
        args,
        viewport: { width: 1400, height: 1040 },
        acceptDownloads: true,
    });
    return {
        context,
        async close() {
            await context.close();
            fs.rmSync(profile, { recursive: true, force: true });
        },
    };
}

// Opens the page and waits for the editor's first drawn frame.
async function open(context, url) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    page.on('console', (m) => {
        if (m.type() === 'error')
            page.errors.push(m.text());
    });
    await page.goto(url);
    await started(page);
    return page;
}

async function started(page) {
    await page.waitForFunction(() => window.Module && Module.morvane.firstFrame > 0);
}

// Waits until a box (a question, a message) is open over the form: a title
// bar's blue across the middle of the screen, below the main window's own.
async function box(page, open = true) {
    await page.waitForFunction((wanted) => {
        const canvas = document.getElementById('canvas');
        const data = canvas.getContext('2d').getImageData(320, 100, 1, 300).data;
        for (let i = 0; i < data.length; i += 4)
            if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0xaa)
                return wanted;
        return !wanted;
    }, open);
}

// Waits until no box is open over the form.
async function noBox(page) {
    await box(page, false);
}

// The page position of the editor's screen pixel (x, y).
async function screenPoint(page, x, y) {
    const box = await page.locator('#canvas').boundingBox();
    return { x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480 };
}

async function clickScreen(page, x, y) {
    const point = await screenPoint(page, x, y);
    await page.mouse.click(point.x, point.y);
}

// Waits until the page title is the window title given.
async function title(page, text) {
    await page.waitForFunction((t) => document.title === t, text);
}

// Waits until every change of the editor's files is stored in IndexedDB.
async function stored(page) {
    await page.waitForFunction(() => !Module.morvane.storageChanged && Module.morvane.flushing === 0);
}

// The bytes of the file the Download button gives, and its name.
async function download(page) {
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const bytes = fs.readFileSync(await file.path());
    return { name: file.suggestedFilename(), bytes };
}

// Types a character as a keyboard layout that has it would: a key press
// whose text is the character (what a browser makes of a French é key).
async function typeLayoutChar(page, char) {
    const session = await page.context().newCDPSession(page);
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: char, text: char, unmodifiedText: char });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: char });
    await session.detach();
}

async function shot(page, name) {
    fs.mkdirSync(outDir, { recursive: true });
    await page.screenshot({ path: path.join(outDir, name) });
}

// Screen places of the form's controls (data/morvane.rc, as drawn).
const screen = {
    name: { x: 200, y: 46 },
    exit: { x: 583, y: 454 },
};

module.exports = { root, site, outDir, serve, launch, open, started, box, noBox, screenPoint, clickScreen, title, stored, download, typeLayoutChar, shot,
    screen };
