'use strict';
// spelltool built for Node (-sNODERAWFS) gives the Linux build's bytes:
// its export of an odd file, and its import of that text back to the file.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { describe, it, before, after } = require('node:test');
const { root } = require('./harness');

const webTool = process.env.MORVANE_WEB_SPELLTOOL || path.join(root, 'build-web', 'spelltool.js');
const linuxTool = process.env.MORVANE_LINUX_SPELLTOOL || path.join(root, 'build', 'spelltool');

// The sample's records with code page 437 letters in a name, bytes after a
// name's terminator, and a partial record at the end.
function oddFile() {
    const sample = fs.readFileSync(path.join(root, 'examples', 'spells.std'));
    const file = Buffer.concat([sample.subarray(0, 3 * 89), Buffer.from([1, 2, 3, 0xff, 0x80])]);
    Buffer.from([0x8e, 0x99, 0xe1, 0x9b, 0]).copy(file, 47);
    Buffer.from('Ward\0\x07junk', 'latin1').copy(file, 89 + 47);
    return file;
}

function run(tool, args, cwd) {
    if (tool === webTool)
        return execFileSync('node', ['--no-experimental-fetch', webTool, ...args], { cwd });
    return execFileSync(linuxTool, args, { cwd });
}

describe('spelltool under Node', () => {
    let dir;
    before(() => {
        assert.ok(fs.existsSync(webTool), 'no web build of spelltool at ' + webTool);
        assert.ok(fs.existsSync(linuxTool), 'no Linux spelltool at ' + linuxTool + ' (build it first)');
        dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-spelltool-'));
        fs.writeFileSync(path.join(dir, 'odd.std'), oddFile());
    });
    after(() => fs.rmSync(dir, { recursive: true, force: true }));

    for (const format of ['json', 'csv']) {
        it(`exports ${format} and imports it back as the Linux build does`, () => {
            for (const [name, tool] of [['web', webTool], ['linux', linuxTool]]) {
                run(tool, ['export', 'odd.std', '--format', format, '-o', `${name}.${format}`], dir);
                run(tool, ['import', `${name}.${format}`, '--format', format, '-o', `${name}.std`], dir);
            }
            const read = (name) => fs.readFileSync(path.join(dir, name));
            assert.deepEqual(read(`web.${format}`), read(`linux.${format}`));
            assert.deepEqual(read('web.std'), read('odd.std'));
            assert.deepEqual(read('linux.std'), read('odd.std'));
            // The files spelltool made can be read back by their owner, as on Linux.
            assert.equal(fs.statSync(path.join(dir, 'web.std')).mode & 0o777, fs.statSync(path.join(dir, 'linux.std')).mode & 0o777);
        });
    }
});
