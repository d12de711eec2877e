'use strict';
// The editor's page in headless Chromium, used as a modder would: open a
// file from disk, edit, save, download, reload, close the tab, drop, exit.
// The steps run in order in one browser, whose storage carries from one to the next.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after } = require('node:test');
const h = require('./harness');

const recordSize = 89;
const nameOffset = 47;
const folder = '/home/web_user/spells';

// A spell file of our own: the sample's first records under new names.
function spellFile(names) {
    const sample = fs.readFileSync(path.join(h.root, 'examples', 'spells.std'));
    const out = Buffer.alloc(names.length * recordSize);
    names.forEach((name, i) => {
        sample.copy(out, i * recordSize, i * recordSize, (i + 1) * recordSize);
        out.fill(0, i * recordSize + nameOffset, i * recordSize + nameOffset + 25);
        out.write(name, i * recordSize + nameOffset, 'latin1');
    });
    return out;
}

// The file with text written into the name of a record (the first by default) at position at.
function typed(file, at, text, record = 0) {
    const out = Buffer.from(file);
    out.write(text, record * recordSize + nameOffset + at, 'latin1');
    return out;
}

// The editor's screen as palette colours: counts of each 0xRRGGBB seen.
async function screenColours(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const counts = {};
        for (let i = 0; i < data.length; i += 4) {
            const rgb = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0');
            counts[rgb] = (counts[rgb] || 0) + 1;
        }
        return counts;
    });
}

async function editName(page, text) {
    await h.clickScreen(page, h.screen.name.x, h.screen.name.y);
    await page.keyboard.press('End');
    await page.keyboard.type(text);
}

async function save(page, fileTitle) {
    await page.keyboard.press('Control+s');
    await h.title(page, fileTitle);
    await h.stored(page);
}

describe('the page', () => {
    let served;
    let browser;
    let page;
    const user = spellFile(['Frost Lance', 'Stone Skin', 'Quiet Step']);
    const userFile = { name: 'user.std', mimeType: 'application/octet-stream', buffer: user };

    before(async () => {
        assert.ok(fs.existsSync(path.join(h.site, 'morvane.wasm')), 'no web build in ' + h.site);
        served = await h.serve();
        browser = await h.launch();
    });

    after(async () => {
        if (browser)
            await browser.close();
        if (served)
            served.server.close();
    });

    it('draws the form on the first visit, the sample file loaded, scaled by whole steps', async () => {
        page = await h.open(browser.context, served.url);
        await h.title(page, 'Morvane - spells.std');
        await h.shot(page, 'first-visit.png');
        const colours = await screenColours(page);
        const vga = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa', '555555',
            '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
        assert.deepEqual(Object.keys(colours).filter((c) => !vga.includes(c)), []);
        assert.ok(Object.keys(colours).length >= 4, 'a form has more than a few colours');
        const view = await page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const box = canvas.getBoundingClientRect();
            return {
                width: box.width, height: box.height, left: box.left, right: innerWidth - box.right,
                rendering: getComputedStyle(canvas).imageRendering, size: [canvas.width, canvas.height],
            };
        });
        assert.deepEqual(view.size, [640, 480]);
        // 1400 x 1040 less the bar: two device pixels a screen pixel, centred.
        assert.equal(view.width, 1280);
        assert.equal(view.height, 960);
        assert.equal(view.left, view.right);
        assert.equal(view.rendering, 'pixelated');
        assert.deepEqual(page.errors, []);
    });

    it('keeps every edge of the screen within reach in a window smaller than it', async () => {
        await page.setViewportSize({ width: 500, height: 400 });
        try {
            const view = await page.evaluate(() => {
                const box = document.getElementById('canvas').getBoundingClientRect();
                const screen = document.getElementById('screen');
                return {
                    left: box.left, top: box.top, bar: document.getElementById('bar').getBoundingClientRect().bottom,
                    scroll: [screen.scrollWidth - screen.clientWidth, screen.scrollHeight - screen.clientHeight],
                };
            });
            // One screen pixel a pixel, from the corner below the bar; the rest is scrolled to.
            assert.equal(view.left, 0);
            assert.ok(view.top >= view.bar && view.top < view.bar + 1, 'just below the bar: ' + [view.top, view.bar]);
            assert.ok(view.scroll[0] >= 140 && view.scroll[1] >= 80, 'scrolls over the rest: ' + view.scroll);
        } finally {
            await page.setViewportSize({ width: 1400, height: 1040 });
        }
    });

    it('starts no second editor on the same storage while another tab has one', async () => {
        const other = await browser.context.newPage();
        await other.goto(served.url);
        await other.waitForSelector('#other-tab', { state: 'visible' });
        assert.equal(await other.evaluate(() => typeof window.Module.callMain), 'undefined');
        await other.close();
    });

    it('loads a file given to #open-file, and saves typed text that Download gives back', async () => {
        await page.setInputFiles('#open-file', userFile);
        await h.title(page, 'Morvane - user.std');
        await editName(page, 'X');
        await h.title(page, 'Morvane - user.std *');
        // A letter beyond ASCII is stored in code page 437, as the desktop build stores it.
        await h.typeLayoutChar(page, '\u00e9');
        // Shift+Tab is the editor's, not the browser's: the canvas keeps the focus.
        await page.keyboard.press('Shift+Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
        await h.shot(page, 'edited.png');
        await save(page, 'Morvane - user.std');
        const file = await h.download(page);
        assert.equal(file.name, 'user.std');
        assert.deepEqual(file.bytes, typed(user, 11, 'X\x82'));
    });

    it('finds the saved file again after a reload', async () => {
        await page.reload();
        await h.started(page);
        await h.title(page, 'Morvane - user.std');
        const file = await h.download(page);
        assert.deepEqual(file.bytes, typed(user, 11, 'X\x82'));
    });

    it('asks before a tab with unsaved changes closes, and offers them back at the next visit', async () => {
        // The next spell: the edit is stored in the table, which the recovery copy holds.
        await editName(page, 'Y');
        await page.keyboard.press('PageUp');
        await h.title(page, 'Morvane - user.std *');
        await page.waitForFunction((dir) => Module.FS.readdir(dir).includes('.user.std.morvane-recover'), folder);
        await h.stored(page);
        // The browser's own "Leave site?", dismissed: the page stays.
        const asked = page.waitForEvent('dialog');
        await page.close({ runBeforeUnload: true });
        const dialog = await asked;
        assert.equal(dialog.type(), 'beforeunload');
        await dialog.dismiss();
        assert.equal(page.isClosed(), false);
        await page.close();

        // The file is opened again, its unsaved changes offered ("Recover them?", Yes).
        page = await h.open(browser.context, served.url);
        await h.box(page);
        await h.shot(page, 'recover.png');
        await page.keyboard.press('Enter');
        await save(page, 'Morvane - user.std');
        const file = await h.download(page);
        assert.deepEqual(file.bytes, typed(user, 11, 'X\x82Y'));
    });

    it('loads a dropped file after the question on unsaved changes, keeping a stored file of its name', async () => {
        // The recovered table showed the second spell, as when the tab closed.
        await editName(page, 'Z');
        await h.title(page, 'Morvane - user.std *');
        // Another file of the same name, dropped on the page.
        const other = spellFile(['Cold Iron', 'Warding']);
        const drop = async () => {
            const transfer = await page.evaluateHandle((bytes) => {
                const items = new DataTransfer();
                items.items.add(new File([new Uint8Array(bytes)], 'user.std'));
                return items;
            }, [...other]);
            await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
            await h.box(page);
        };
        // Cancel: the table, its edit and the stored files stay as they were.
        await drop();
        await page.keyboard.press('Escape');
        await h.noBox(page);
        assert.equal(await page.title(), 'Morvane - user.std *');
        assert.deepEqual(await page.evaluate((dir) => Module.FS.readdir(dir).filter((n) => n.endsWith('.std')).sort(), folder),
            ['spells.std', 'user.std']);
        await drop();
        await h.shot(page, 'drop-question.png');
        await page.keyboard.press('Enter'); // Save
        await page.waitForFunction((dir) => Module.FS.readdir(dir).includes('user~1.std'), folder);
        await h.title(page, 'Morvane - user.std');
        const file = await h.download(page);
        assert.deepEqual(file.bytes, other);
        const kept = await page.evaluate((f) => [...Module.FS.readFile(f)], folder + '/user~1.std');
        assert.deepEqual(Buffer.from(kept), typed(typed(user, 11, 'X\x82Y'), 10, 'Z', 1));
    });

    it('shows the end of the program after Exit', async () => {
        await h.clickScreen(page, h.screen.exit.x, h.screen.exit.y);
        await page.waitForSelector('#ended', { state: 'visible' });
        assert.equal(await page.textContent('#ended'), 'Morvane has ended. Reload to start again.');
        assert.equal(await page.isVisible('#canvas'), false);
        assert.equal(await page.isVisible('#fatal'), false);
        await h.shot(page, 'ended.png');
        // The file is still there to take away.
        assert.equal((await h.download(page)).name, 'user.std');
        assert.deepEqual(page.errors, []);
    });
});

describe('a fatal report', () => {
    it('is shown on the page', async () => {
        const served = await h.serve();
        const browser = await h.launch();
        try {
            const page = await browser.context.newPage();
            // The editor started where no layout is beside it, so that it ends with its report.
            await page.route('**/morvane.js', async (route) => {
                const response = await route.fetch();
                const body = "Module.thisProgram = '/nowhere/bin/morvane';\n" + (await response.text());
                await route.fulfill({ response, body });
            });
            await page.goto(served.url);
            await page.waitForSelector('#fatal', { state: 'visible' });
            assert.match(await page.textContent('#fatal'), /Could not find the layout file 'morvane\.rc'!/);
            assert.equal(await page.isVisible('#ended'), true);
            assert.equal(await page.isVisible('#canvas'), false);
            await h.shot(page, 'fatal.png');
        } finally {
            await browser.close();
            served.server.close();
        }
    });
});
