'use strict';
// Start-up of the page in headless Chromium: the time from the start of the
// page load to the editor's first drawn frame, each run in a new profile (a
// first visit). Usage: node bench/startup.js [RUNS] [--shot FILE.png]
const h = require('../tests/harness');

async function main() {
    const args = process.argv.slice(2);
    const shotAt = args.indexOf('--shot');
    const shot = shotAt >= 0 ? args.splice(shotAt, 2)[1] : null;
    const runs = Number(args[0] || 10);
    const served = await h.serve();
    const times = [];
    try {
        for (let i = 0; i < runs; ++i) {
            const browser = await h.launch();
            try {
                const page = await h.open(browser.context, served.url);
                times.push(await page.evaluate(() => Module.morvane.firstFrame));
                if (shot && i === runs - 1)
                    await page.screenshot({ path: shot });
            } finally {
                await browser.close();
            }
        }
    } finally {
        served.server.close();
    }
    times.sort((a, b) => a - b);
    const ms = (t) => t.toFixed(0) + ' ms';
    console.log(`first frame after ${runs} loads: median ${ms(times[Math.floor(runs / 2)])}, ` +
        `fastest ${ms(times[0])}, slowest ${ms(times[runs - 1])}`);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
