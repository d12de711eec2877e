'use strict';
// The page around the editor: the canvas scaled by whole steps, files from
// the user's disk, the browser's storage (IndexedDB) under the editor's
// working folder, the download, the end of the program.
(() => {
    const home = '/home/web_user'; // stored in the browser, the editor's state folder too
    const folder = home + '/spells'; // the editor's working folder
    const incoming = '/incoming'; // files from the user's disk on their way in, not stored
    const lastFileKey = 'morvane.file';

    const canvas = document.getElementById('canvas');
    const bar = document.getElementById('bar');
    const notice = document.getElementById('notice');
    const openInput = document.getElementById('open-file');
    const openDisk = document.getElementById('open-disk');
    const downloadButton = document.getElementById('download');
    let FS = null;
    let running = false;
    let starting = false; // within callMain, which ends with an exit of its own when main first waits
    let staged = 0;
    const output = []; // what the program printed (its fatal report goes to standard output)
    // A file opened through the File System Access API: saves go back to it.
    let disk = null; // {path, handle, written}

    // What the program's waits and presents use (src/platform/sdl/webpage.cpp).
    const page = {
        wake: null,
        storageChanged: false,
        flushing: 0, // stores in flight
        flushStorage,
        firstFrame: 0,
    };

    function say(text) {
        notice.textContent = text;
    }

    // The canvas at the largest whole number of device pixels per screen pixel.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const top = bar.offsetHeight;
        const room = Math.min((window.innerWidth * ratio) / 640, ((window.innerHeight - top) * ratio) / 480);
        const steps = Math.max(1, Math.floor(room));
        canvas.style.width = (640 * steps) / ratio + 'px';
        canvas.style.height = (480 * steps) / ratio + 'px';
        document.getElementById('screen').style.top = top + 'px';
    }

    // The program's wait ends soon after input, once the browser handed it on.
    function wakeSoon() {
        if (page.wake)
            setTimeout(() => page.wake && page.wake(), 0);
    }

    function flushStorage() {
        page.storageChanged = false;
        ++page.flushing;
        return new Promise((resolve) => {
            FS.syncfs(false, (error) => {
                if (error) {
                    page.storageChanged = true;
                    say('Could not store the files in the browser: ' + error);
                }
                resolve();
            });
        })
            .then(writeBackToDisk)
            .finally(() => --page.flushing);
    }

    // Every change of a file marks the storage as changed.
    function trackChanges() {
        for (const name of ['write', 'rename', 'unlink', 'rmdir', 'mkdir', 'mknod', 'truncate', 'ftruncate',
            'symlink', 'chmod', 'fchmod', 'utime']) {
            const original = FS[name];
            FS[name] = function (...args) {
                page.storageChanged = true;
                return original.apply(this, args);
            };
        }
    }

    function exists(path) {
        try {
            FS.stat(path);
            return true;
        } catch (e) {
            return false;
        }
    }

    function currentFile() {
        if (!running)
            return '';
        return Module.UTF8ToString(Module._morvane_web_file());
    }

    // The page's title is the window's; its file is remembered for the next visit.
    function titleChanged() {
        const file = currentFile();
        if (file)
            localStorage.setItem(lastFileKey, file);
    }

    async function openFile(file, handle) {
        if (!running)
            return;
        const bytes = new Uint8Array(await file.arrayBuffer());
        if (!exists(incoming))
            FS.mkdir(incoming);
        const path = incoming + '/' + ++staged;
        FS.writeFile(path, bytes);
        Module.ccall('morvane_web_open', null, ['string', 'string'], [path, file.name]);
        disk = handle ? { path: folder + '/' + file.name, handle, written: bytes } : null;
        say('');
        canvas.focus();
        wakeSoon();
    }

    async function openFromDisk() {
        try {
            const [handle] = await window.showOpenFilePicker({
                types: [{ description: 'Spell files', accept: { 'application/octet-stream': ['.std'] } }],
            });
            await openFile(await handle.getFile(), handle);
        } catch (e) {
            if (e.name !== 'AbortError')
                say('Could not open the file: ' + e.message);
        }
    }

    // After a save of the file opened from disk, the disk's copy gets its bytes too.
    async function writeBackToDisk() {
        if (!disk || currentFile() !== disk.path || !exists(disk.path))
            return;
        const bytes = FS.readFile(disk.path);
        if (bytes.length === disk.written.length && bytes.every((b, i) => b === disk.written[i]))
            return;
        try {
            if ((await disk.handle.requestPermission({ mode: 'readwrite' })) !== 'granted')
                throw new Error('permission refused');
            const out = await disk.handle.createWritable();
            await out.write(bytes);
            await out.close();
            disk.written = bytes;
            say('Saved to ' + disk.handle.name + ' on disk too');
        } catch (e) {
            say('Could not write ' + disk.handle.name + ' on disk (use Download): ' + e.message);
        }
    }

    function download() {
        // After the end of the program, the file it last had.
        const path = running ? currentFile() : localStorage.getItem(lastFileKey) || '';
        if (!path || !exists(path)) {
            say('Nothing to download yet: save the spells first.');
            return;
        }
        const blob = new Blob([FS.readFile(path)], { type: 'application/octet-stream' });
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = path.slice(path.lastIndexOf('/') + 1);
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        canvas.focus();
    }

    // The end of the program: status 0 after Exit, else its fatal report.
    function ended(status) {
        if (!running)
            return;
        running = false;
        canvas.style.display = 'none';
        document.getElementById('ended').hidden = false;
        if (status !== 0) {
            const report = document.getElementById('fatal');
            report.textContent = output.join('\n').trim() || 'Morvane stopped with status ' + status + '.';
            report.hidden = false;
        }
        document.title = 'Morvane';
        if (FS)
            flushStorage();
    }

    // The last lines the program printed, for its report.
    function keep(text) {
        output.push(text);
        if (output.length > 200)
            output.shift();
    }

    function fatal(what) {
        keep(String(what));
        ended(1);
    }

    // The browser's storage read in before the program starts; the sample
    // file is put in the working folder on the first visit.
    function mountStorage() {
        FS = Module.FS;
        trackChanges();
        FS.mount(FS.filesystems.IDBFS, {}, home);
        Module.addRunDependency('storage');
        FS.syncfs(true, (error) => {
            if (error)
                say('The browser keeps no files for this page (' + error + '): download your work.');
            if (!exists(folder)) {
                FS.mkdir(folder);
                FS.writeFile(folder + '/spells.std', FS.readFile('/app/spells.std'));
            }
            FS.chdir(folder);
            Module.removeRunDependency('storage');
        });
    }

    function start() {
        const last = localStorage.getItem(lastFileKey);
        const args = last && last.startsWith(folder + '/') && exists(last) ? [last] : [];
        running = true;
        starting = true;
        try {
            Module.callMain(args);
        } finally {
            starting = false;
        }
    }

    window.Module = {
        canvas,
        thisProgram: '/app/bin/morvane',
        noInitialRun: true,
        morvane: page,
        preRun: [mountStorage],
        onRuntimeInitialized: start,
        print: (text) => {
            keep(text);
            console.log(text);
        },
        printErr: (text) => {
            keep(text);
            console.error(text);
        },
        quit: (status, toThrow) => {
            if (!starting || status !== 0)
                ended(status);
            throw toThrow;
        },
        onAbort: fatal,
    };
    // The program's end unwinds its stack with an ExitStatus: no fault of its own.
    const isExit = (error) => error && error.name === 'ExitStatus';
    window.addEventListener('error', (e) => {
        if (isExit(e.error))
            e.preventDefault();
        else if (running)
            fatal(e.message);
    });
    window.addEventListener('unhandledrejection', (e) => {
        if (isExit(e.reason))
            e.preventDefault();
        else if (running)
            fatal(e.reason);
    });

    // The first frame drawn, for the start-up figure.
    const putImageData = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (page.firstFrame === 0 && this.canvas === canvas)
            page.firstFrame = performance.now();
        return putImageData.apply(this, args);
    };

    for (const type of ['keydown', 'keyup', 'keypress', 'mousedown', 'mouseup', 'mousemove', 'wheel', 'focus',
        'blur', 'resize', 'visibilitychange'])
        window.addEventListener(type, wakeSoon, true);
    // Keys that the browser would take for itself go to the editor only;
    // plain characters keep their default, which gives their text.
    canvas.addEventListener('keydown', (e) => {
        const typed = e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey;
        if (!typed && !e.getModifierState('AltGraph'))
            e.preventDefault();
    });
    canvas.addEventListener('mousedown', () => canvas.focus());
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('resize', fit);
    window.addEventListener('beforeunload', (e) => {
        titleChanged();
        if (running && document.title.endsWith(' *')) {
            e.preventDefault();
            e.returnValue = '';
        }
    });
    new MutationObserver(titleChanged).observe(document.querySelector('title'), {
        childList: true,
        characterData: true,
        subtree: true,
    });

    openInput.addEventListener('change', () => {
        if (openInput.files.length > 0)
            openFile(openInput.files[0]);
        openInput.value = '';
    });
    if ('showOpenFilePicker' in window) {
        openDisk.hidden = false;
        openDisk.addEventListener('click', openFromDisk);
    }
    downloadButton.addEventListener('click', download);
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
        e.preventDefault();
        // The dropped items can be read only while the event lasts.
        const item = [...e.dataTransfer.items].find((i) => i.kind === 'file');
        if (!item)
            return;
        const file = item.getAsFile();
        if (item.getAsFileSystemHandle && 'showOpenFilePicker' in window)
            item.getAsFileSystemHandle().then((handle) => openFile(file, handle), () => openFile(file));
        else
            openFile(file);
    });

    function load() {
        const script = document.createElement('script');
        script.src = 'morvane.js';
        script.onerror = () => fatal('Could not load morvane.js.');
        document.body.appendChild(script);
    }

    fit();
    canvas.focus();
    // One editor at a time on the browser's storage: a second tab's store
    // would take away the files the first one wrote. The lock goes with the
    // tab; a second tab waits for it and starts when the first is closed.
    if (navigator.locks) {
        let granted = false;
        const other = document.getElementById('other-tab');
        navigator.locks.request('morvane-storage', () => {
            granted = true;
            other.hidden = true;
            canvas.style.display = '';
            load();
            return new Promise(() => {});
        });
        navigator.locks.query().then((state) => {
            if (!granted && state.held.some((lock) => lock.name === 'morvane-storage')) {
                canvas.style.display = 'none';
                other.hidden = false;
            }
        });
    } else {
        load();
    }
})();
