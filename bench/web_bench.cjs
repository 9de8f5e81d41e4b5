// The web page's figures: what a browser transfers (each file as it is and
// compressed), the time from load to the first picture in headless
// Chromium, the replay's pass time measured in the page, and the page's
// processor load while it waits with the text cursor blinking (on a plain
// cardiogram's patient form, and on a record's with its overview beside).
//   node web_bench.cjs PAGE-DIR NODE-MODULES RUNS REPLAY-SECONDS IDLE-SECONDS
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { launch, serve, typeKeys, openPage } = require("../tests/web/browser.cjs");

const [pageDir, modulesDir, runsText, replayText, idleText] = process.argv.slice(2);
const runs = Number(runsText);
const replaySeconds = Number(replayText);
const idleSeconds = Number(idleText);

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

function transferSizes() {
  let total = [0, 0, 0];
  console.log("transfer size (as served / gzip -9 / brotli -11):");
  for (const name of fs.readdirSync(pageDir).sort()) {
    const data = fs.readFileSync(path.join(pageDir, name));
    const sizes = [data.length, zlib.gzipSync(data, { level: 9 }).length,
      zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length];
    total = total.map((t, i) => t + sizes[i]);
    console.log(`  ${name.padEnd(12)} ${sizes.map(kb).join(" / ")}`);
  }
  console.log(`  ${"all".padEnd(12)} ${total.map(kb).join(" / ")}`);
}

async function firstPicture(browser, url) {
  // A new browser context each time: nothing cached, as on a first visit.
  const times = [];
  const steps = {};  // where the time went: each step's moment in each load
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.velmor && window.velmor.pictures > 0, { timeout: 20000 });
    const load = await page.evaluate(() => {
      const at = { "page arrived": performance.getEntriesByType("navigation")[0].responseEnd };
      for (const r of performance.getEntriesByType("resource"))
        if (/\/velmor\.(js|wasm)$/.test(r.name)) at[`${r.name.split("/").pop()} arrived`] = r.responseEnd;
      for (const m of performance.getEntriesByType("mark"))
        if (m.name.startsWith("velmor: ")) at[`program ${m.name.slice(8)}`] = m.startTime;
      at["first picture"] = window.velmor.firstPictureAt;
      return at;
    });
    times.push(load["first picture"]);
    for (const [step, ms] of Object.entries(load)) (steps[step] ||= []).push(ms);
    await context.close();
  }
  console.log(`load to first picture, headless Chromium, nothing cached (median of ${runs}): ` +
    `${median(times).toFixed(1)} ms (smallest ${Math.min(...times).toFixed(1)}, largest ${Math.max(...times).toFixed(1)})`);
  const order = Object.entries(steps).map(([step, v]) => [step, median(v)]).sort((a, b) => a[1] - b[1]);
  console.log(`  where the time went (medians, ms from the start of the navigation): ${order.map(([s, t]) => `${s} ${t.toFixed(1)}`).join(", ")}`);
}

// The replay asks for a key once a pass, after the clearing: the gaps
// between those questions are the pass times.
async function replayPace(browser, url) {
  const { page } = await openPage(browser, url);
  await typeKeys(page, `{Down}{Down}{Enter}${"{Right}".repeat(7)}{Enter}`);
  const start = await page.evaluate(() => performance.now());
  await new Promise((r) => setTimeout(r, replaySeconds * 1000));
  const tests = await page.evaluate((t) => window.velmor.keyTests.filter((k) => k > t), start);
  await page.close();
  // The first gap holds the screen's opening too, not a pass alone.
  const passes = tests.slice(1).map((t, i) => t - tests[i]).filter((g) => g > 1000).slice(1);
  if (passes.length === 0) {
    console.log("replay pass time: no pass was seen");
    return;
  }
  console.log(`replay pass time in the page (${passes.length} passes): median ${median(passes).toFixed(1)} ms, ` +
    `smallest ${Math.min(...passes).toFixed(1)} ms, largest ${Math.max(...passes).toFixed(1)} ms (target: 2960-3000 ms);` +
    ` each: ${passes.map((p) => p.toFixed(1)).join(" ")}`);
}

// Processor seconds each kind of the browser's processes has had over all
// their threads, read from the kernel's count in nanoseconds (Chromium's own
// is in ticks of 10 ms; a process's own schedstat counts its main thread
// only).
// The renderers of Chromium's own hidden interface (--top-chrome-webui)
// are counted apart: they are the browser's, not the page's.
async function processorTimes(browser) {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  const byType = {};
  for (const p of processInfo) {
    let seconds = p.cpuTime;
    let type = p.type;
    try {
      let ns = 0;
      for (const task of fs.readdirSync(`/proc/${p.id}/task`)) {
        try {
          ns += Number(fs.readFileSync(`/proc/${p.id}/task/${task}/schedstat`, "utf8").split(" ")[0]);
        } catch {}  // a thread that ended meanwhile
      }
      seconds = ns / 1e9;
      if (fs.readFileSync(`/proc/${p.id}/cmdline`, "utf8").split("\0").includes("--top-chrome-webui"))
        type = "browser interface renderer";
    } catch {}
    byType[type] = (byType[type] || 0) + seconds;
  }
  return byType;
}

// The patient form waits for its first field with the text cursor blinking:
// what the page's renderer (its script, drawing and compositing) and the
// browser's other processes spend over the seconds measured, in % of a core.
// With record, the form of record 100's strip 60 s in, its overview beside
// the canvas (drawn once, when the strip was loaded).
async function blinkIdle(browser, url, record = false) {
  const { page } = await openPage(browser, url);
  if (record) {
    await page.waitForFunction(() => window.velmor.ready);
    const dir = path.join(__dirname, "../tests/data/mitdb-100");
    await (await page.$("#add-files")).uploadFile(...["100.hea", "100.dat", "100.atr"].map((f) => path.join(dir, f)));
    await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent));
    await typeKeys(page, "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}" +
      "{Right}{Right}{Enter}{Right}{Right}{Enter}");
    await page.waitForFunction(() => !document.getElementById("overview").hidden);
  } else {
    await typeKeys(page, `{Down}{Enter}${"{Right}".repeat(7)}{Enter}`);
  }
  await new Promise((r) => setTimeout(r, 1000));
  const before = await processorTimes(browser);
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const after = await processorTimes(browser);
  await page.close();
  const load = (type) => (((after[type] || 0) - (before[type] || 0)) / idleSeconds) * 100;
  const kinds = Object.keys(after).sort();
  const all = kinds.reduce((sum, t) => sum + load(t), 0);
  const form = record ? "patient form of a record's strip, its overview beside the canvas" : "patient form";
  console.log(`idle processor load over ${idleSeconds} s with the text cursor blinking (${form}), ${record ? "record" : "page"}: ` +
    `all processes ${all.toFixed(3)} % of a core, every thread counted ` +
    `(${kinds.map((t) => `${t} ${load(t).toFixed(3)} %`).join(", ")})`);
}

// The browser's own floor in the same run: what its processes spend on a
// page where nothing changes, and on one that turns a single small box on
// and off at the text cursor's period (the least a page can do to blink a
// cursor: one frame a change), over every thread of every process.
async function blinkFloor(browser) {
  const periodMs = 2 * 16 * 1000 / 60;  // 16 frames shown, 16 hidden, at 60 a second
  for (const [what, blinks] of [["nothing changes", false], ["one box turned at the cursor's period", true]]) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 900 });
    await page.setContent(`<!doctype html><body style="margin:0;background:#000">
      <div id="box" style="position:absolute;left:100px;top:100px;width:16px;height:4px;background:#aaa"></div>
      <script>if (${blinks}) setInterval(() => { box.hidden = !box.hidden; }, ${periodMs / 2});</script>`);
    await new Promise((r) => setTimeout(r, 1000));
    const before = await processorTimes(browser);
    await new Promise((r) => setTimeout(r, idleSeconds * 1000));
    const after = await processorTimes(browser);
    await page.close();
    const all = Object.keys(after).reduce((sum, t) => sum + (after[t] - (before[t] || 0)), 0) / idleSeconds * 100;
    console.log(`the browser's floor over ${idleSeconds} s, a page where ${what}: all processes ${all.toFixed(3)} % of a core`);
  }
}

async function main() {
  transferSizes();
  const { server, url } = await serve(pageDir);
  const browser = await launch(modulesDir);
  try {
    await firstPicture(browser, url);
    await replayPace(browser, url);
    await blinkIdle(browser, url);
    await blinkIdle(browser, url, true);
    await blinkFloor(browser);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
