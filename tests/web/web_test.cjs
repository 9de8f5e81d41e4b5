// The web front-end in headless Chromium: keys typed as real key events,
// and what the canvas shows must be, pixel for pixel, what velmor-headless
// draws for the same keys over the same files, through a whole analysis;
// its report and printout download as velmor-headless writes them, and the
// report's PDF, made by the page, as velmor-headless's reads. Also:
// Cyrillic typed on the Russian layout, cardiograms added by the file
// button and by drag and drop, and a record added with its files, opened as
// a folder of strips, with its overview beside the canvas and its beat
// labels in the readout; EDF+, BDF+ and DICOM files read by the page's own
// readers, whose strips are velmor-headless's.
//   node web_test.cjs PAGE-DIR VELMOR-HEADLESS SAMPLES-DIR NODE-MODULES WORK-DIR RECORD-DIR
// (RECORD-DIR holds MIT-BIH record 100: 100.hea, 100.dat, 100.atr)
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync, spawnSync } = require("node:child_process");
const { launch, serve, typeKeys, openPage } = require("./browser.cjs");

const [pageDir, headless, samplesDir, modulesDir, work, recordDir] = process.argv.slice(2);
// The window test's scaling of pictures, and EDFlib's EDF+ and BDF+ of a
// record, beside velmor-headless in the build.
const scalePicture = path.join(path.dirname(headless), "scale_picture");
const makeEdf = path.join(path.dirname(headless), "make_edf");
// The desktop's checks of the PDF report, for the page's.
const pdfCheck = path.join(path.dirname(headless), "pdf_report_check");
const clock = "1998-03-05 09:58:00";
const hasDump2dcm = spawnSync("sh", ["-c", "command -v dump2dcm"]).status === 0;
let failures = 0;
let passes = 0;

function check(ok, what) {
  if (ok) {
    ++passes;
    console.log(`web_test: ok: ${what}`);
  } else {
    ++failures;
    console.log(`web_test: FAILED: ${what}`);
  }
}

// A drive C: as the page has it: C:\SAMPLES with the samples (and extra
// files), C:\VELMOR the program's own directory.
function makeDrive(name, extra = {}) {
  const c = path.join(work, name);
  fs.rmSync(c, { recursive: true, force: true });
  fs.mkdirSync(path.join(c, "SAMPLES"), { recursive: true });
  fs.mkdirSync(path.join(c, "VELMOR"));
  for (const f of fs.readdirSync(samplesDir).filter((f) => f.endsWith(".CAR")))
    fs.copyFileSync(path.join(samplesDir, f), path.join(c, "SAMPLES", f));
  for (const [f, data] of Object.entries(extra)) fs.writeFileSync(path.join(c, "SAMPLES", f), data);
  return c;
}

// velmor-headless's picture after the keys, as a PNG file's bytes; more:
// options beside.
function headlessPicture(drive, keys, more = []) {
  const snaps = path.join(work, "snaps");
  fs.rmSync(snaps, { recursive: true, force: true });
  fs.mkdirSync(snaps);
  spawnSync(headless, ["--drive", `C=${drive}`, "--home", `${drive}/VELMOR`, "--cwd", `${drive}/SAMPLES`,
    "--clock", clock, "--snap-dir", snaps, ...more, "--keys", `${keys}{snap expected}`], { stdio: "ignore" });
  const png = path.join(snaps, "expected.png");
  if (!fs.existsSync(png)) throw new Error(`velmor-headless made no picture for ${keys}`);
  return fs.readFileSync(png);
}

// velmor-headless's overview of the last record strip the keys open, as a
// PNG file's bytes.
function headlessOverview(drive, keys) {
  const dir = path.join(work, "overviews");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  spawnSync(headless, ["--drive", `C=${drive}`, "--home", `${drive}/VELMOR`, "--cwd", `${drive}/SAMPLES`,
    "--clock", clock, "--overview", dir, "--keys", keys], { stdio: "ignore" });
  const last = fs.readdirSync(dir).filter((f) => /^overview-\d+\.png$/.test(f))
    .sort((a, b) => Number(a.match(/\d+/)[0]) - Number(b.match(/\d+/)[0])).pop();
  if (!last) throw new Error(`velmor-headless drew no overview for ${keys}`);
  return fs.readFileSync(path.join(dir, last));
}

// Whether the overview panel is shown, and where it and the canvas lie on
// the page.
async function overviewPanel(page) {
  return page.evaluate(() => {
    const panel = document.getElementById("overview");
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, height: r.height }; };
    return { shown: !panel.hidden && panel.width > 0, panel: box(panel), canvas: box(window.velmor.canvas) };
  });
}

// The canvas's size: the page's picture is scaled to the canvas's pixels on
// the screen, so the canvas is as large as it is shown.
async function canvasSize(page) {
  await page.waitForFunction(() => window.velmor.canvas.width === window.velmor.target.width &&
    window.velmor.target.width > 0, { timeout: 10000 });
  return page.evaluate(() => [window.velmor.canvas.width, window.velmor.canvas.height]);
}

// A PNG picture scaled as the window scales it (the window's own code).
function scaledAsTheWindow(png, width, height) {
  const from = path.join(work, "unscaled.png"), to = path.join(work, "scaled.png");
  fs.writeFileSync(from, png);
  execFileSync(scalePicture, ["scale", from, String(width), String(height), to]);
  return fs.readFileSync(to);
}

// Waits up to 10 s (a loaded machine) for the canvas to show the picture,
// scaled as the window scales it to the canvas's size (blinking parts are
// caught in the phase the headless picture shows); the pixels that differ,
// and with shot, the canvas as it matched (a PNG file's bytes) in shot.png.
// With id "overview", the same for the overview panel beside it.
async function canvasDiffers(page, png, shot = {}, id = "screen") {
  let width, height;
  if (id === "screen") {
    [width, height] = await canvasSize(page);
  } else {
    await page.waitForFunction((id) => document.getElementById(id).width > 0, { timeout: 10000 }, id);
    [width, height] = await page.evaluate((id) => [document.getElementById(id).width, document.getElementById(id).height], id);
  }
  return page.evaluate(async (base64, id) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
      { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    scratch.drawImage(bitmap, 0, 0);
    const want = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById(id);
    let differ = -1;
    for (let tries = 0; tries < 200; ++tries) {
      if (canvas.width === bitmap.width && canvas.height === bitmap.height) {
        const got = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        differ = 0;
        for (let i = 0; i < got.length; i += 4)
          if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++differ;
        if (differ === 0) return [0, canvas.toDataURL("image/png").split(",")[1]];
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    return [differ < 0 ? `a ${canvas.width} x ${canvas.height} canvas, not ${bitmap.width} x ${bitmap.height}` : differ, ""];
  }, scaledAsTheWindow(png, width, height).toString("base64"), id).then(([differ, matched]) => {
    shot.png = Buffer.from(matched, "base64");
    return differ;
  });
}

// Watches the canvas for 1.5 s: whether it changes (the text cursor blinks
// in the picture, drawn by the program) and only within one text cell's
// box at the canvas's scale.
async function cursorBlinksInItsCell(page) {
  return page.evaluate(async () => {
    const canvas = window.velmor.canvas;
    const context = canvas.getContext("2d");
    let last = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let changes = 0, left = Infinity, right = -1, top = Infinity, bottom = -1;
    for (let t = 0; t < 30; ++t) {
      await new Promise((r) => setTimeout(r, 50));
      const now = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let changed = false;
      for (let i = 0; i < now.length; i += 4) {
        if (now[i] === last[i] && now[i + 1] === last[i + 1] && now[i + 2] === last[i + 2]) continue;
        const x = (i / 4) % canvas.width, y = Math.floor(i / 4 / canvas.width);
        left = Math.min(left, x), right = Math.max(right, x), top = Math.min(top, y), bottom = Math.max(bottom, y);
        changed = true;
      }
      if (changed) ++changes;
      last = now;
    }
    const cellWidth = (8 * canvas.width) / 640 + 2, cellHeight = (16 * canvas.height) / 400 + 2;
    return changes >= 2 && right - left < cellWidth && bottom - top < cellHeight;
  });
}

// velmor-headless's readout line after the keys.
function headlessReadout(drive, keys) {
  headlessPicture(drive, keys);
  return JSON.parse(fs.readFileSync(path.join(work, "snaps", "expected.json"), "utf8")).readout.line;
}

// The texts in the accessibility tree under the node named `name`, as
// Chromium gives them to a screen reader.
async function accessibleTexts(page, name) {
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const texts = [];
  const collect = (node) => {
    if (node.role === "StaticText" && node.name) texts.push(node.name);
    for (const child of node.children || []) collect(child);
  };
  const find = (node) => {
    if (node.name === name && node.role !== "StaticText") return node;
    for (const child of node.children || []) {
      const found = find(child);
      if (found) return found;
    }
    return null;
  };
  const node = find(tree);
  if (node) collect(node);
  return { found: node !== null, role: node && node.role, texts };
}

// Waits up to 5 s for a text under the node named `name`.
async function heard(page, name, text) {
  for (let i = 0; i < 50; ++i) {
    if ((await accessibleTexts(page, name)).texts.some((t) => t === text)) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

async function expectPicture(page, drive, keys, what, shot = {}) {
  const differ = await canvasDiffers(page, headlessPicture(drive, keys), shot);
  check(differ === 0, `${what} matches velmor-headless${differ === 0 ? "" : ` (${differ} pixels differ)`}`);
}

const query = `?clock=${clock.replace(" ", "T")}`;
const toSample = `${"{Right}".repeat(7)}{Enter}`;  // NORM75.CAR, the eighth entry in C:\SAMPLES
const toForm = `{Down}{Enter}${toSample}`;
const typed = "Жёлтый №5 ab{Left}{Bksp}{Home}{Del}";
const reportName = "1234_98.inf";

// The demo's analysis (scripts/analysis_keys.sh) cut at its snapshots:
// [keys, screen] pairs. Its chooser holds only the sample; here the way
// leads past the others.
function analysisParts() {
  const script = execFileSync("bash", [path.join(__dirname, "../../scripts/analysis_keys.sh"), "snaps"]).toString().trim();
  const parts = [];
  const snap = /\{snap ([^}]*)\}/g;
  let from = 0;
  for (let m; (m = snap.exec(script));) {
    parts.push([script.slice(from, m.index), m[1]]);
    from = snap.lastIndex;
  }
  parts.push([script.slice(from), null]);
  const chooser = parts.findIndex(([, name]) => name === "chooser");
  parts[chooser + 1][0] = parts[chooser + 1][0].replace(/^\{Right\}\{Enter\}/, toSample);
  // On the results screen F10 prints it before Enter writes the report.
  parts[parts.length - 1][0] = `{F10}${parts[parts.length - 1][0]}`;
  return parts;
}

async function allowDownloads(page) {
  const dir = path.join(work, "downloads");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
  return dir;
}

// Waits for the page to offer the file, downloads it by its link and
// compares the bytes.
async function downloaded(page, dir, name, want) {
  const link = `#download-list a[download='${name}']`;
  await page.waitForSelector(link, { timeout: 10000 });
  await page.click(link);
  const saved = path.join(dir, name);
  for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 100));
  return fs.existsSync(saved) && (!want || fs.readFileSync(saved).equals(want));
}

// Whether two PNG files show the same pixels, decoded by the browser.
async function samePixels(page, a, b) {
  return page.evaluate(async (a64, b64) => {
    const pixels = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
        { colorSpaceConversion: "none", premultiplyAlpha: "none" });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return [bitmap.width, bitmap.height, context.getImageData(0, 0, bitmap.width, bitmap.height).data];
    };
    const [[aw, ah, ap], [bw, bh, bp]] = [await pixels(a64), await pixels(b64)];
    return aw === bw && ah === bh && ap.every((v, i) => v === bp[i]);
  }, a.toString("base64"), b.toString("base64"));
}

// Where pdftotext finds two PDFs' words unlike on a line, but for the
// moment of the analysis; "" where it does not.
function readsAlike(ours, theirs) {
  const lines = (file) => spawnSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" }).stdout
    .replace(/Дата анализа: \S+ \S+/, "Дата анализа:").split("\n").map((l) => l.trim().split(/\s+/).join(" "));
  const [a, b] = [lines(ours), lines(theirs)];
  const unlike = a.findIndex((l, i) => l !== b[i]);
  if (a.length < 40 || a.length !== b.length) return `${a.length} lines, not ${b.length}`;
  return unlike < 0 ? "" : `"${a[unlike]}", not "${b[unlike]}"`;
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const { server, url } = await serve(pageDir);
  const browser = await launch(modulesDir);
  try {
    const drive = makeDrive("c");

    // A whole analysis of NORM75.CAR, screen by screen, on one page: the
    // keys of the demo's analysis, with the way to the sample in C:\SAMPLES.
    let { page, errors } = await openPage(browser, url, query);
    const downloads = await allowDownloads(page);
    let keys = "";
    for (const [part, name] of analysisParts()) {
      await typeKeys(page, part);
      keys += part;
      if (name) await expectPicture(page, drive, keys, `the ${name} screen`);
      if (name === "form") check(await cursorBlinksInItsCell(page), "the form's cursor blinks in the picture, in its cell alone");
      if (name === "form") check(!(await overviewPanel(page)).shown, "a cardiogram that is no record's strip shows no overview");
    }
    // The report, downloaded from the page, is velmor-headless's byte for byte.
    const results = path.join(work, "results.json");
    headlessPicture(drive, keys, ["--results", results]);
    const report = fs.readFileSync(path.join(drive, "VELMOR", reportName));
    check(await downloaded(page, downloads, reportName, report), "the report downloads byte for byte as written");
    // Its PDF, made in the page, downloads beside it and holds to the
    // desktop's checks: every value and the Cyrillic patient data as text,
    // a 1 mm grid, a 1 mV pulse 10 mm high (the page's clock runs on from
    // the address's clock=..., so the analysis is within its minute); and
    // pdftotext finds velmor-headless's PDF's words on each of its lines
    // (the lines wrap alike), but for the moment of the analysis.
    const pdfName = reportName.replace(/\.inf$/, ".pdf");
    check(await downloaded(page, downloads, pdfName), "the report's PDF downloads beside it");
    const pagePdf = path.join(downloads, pdfName);
    const checked = spawnSync(pdfCheck, [pagePdf, results, "C:\\SAMPLES\\NORM75.CAR", clock.slice(0, -2)],
      { encoding: "utf8" });
    check(checked.status === 0, `the page's PDF holds to the desktop's checks ${checked.stdout}${checked.stderr}`);
    check(readsAlike(pagePdf, path.join(drive, "VELMOR", pdfName)) === "", "the page's PDF reads as velmor-headless's, line for line");
    // So does the printer's spool file; the printout's picture shows what
    // velmor-headless's shows.
    const spool = fs.readFileSync(path.join(drive, "VELMOR", "printer.prn"));
    check(await downloaded(page, downloads, "printer.prn", spool), "the printer's spool file downloads byte for byte");
    const printout = fs.readFileSync(path.join(drive, "VELMOR", "printer-0001.png"));
    check(await downloaded(page, downloads, "printer-0001.png") &&
      await samePixels(page, fs.readFileSync(path.join(downloads, "printer-0001.png")), printout),
      "the printout's picture downloads with velmor-headless's pixels");
    await page.waitForFunction(() => window.velmor.ended !== null, { timeout: 10000 });
    check(await page.evaluate(() => window.velmor.ended) === 0, "the run ends with code 0 after Esc at the main menu");
    check(/Нормальное завершение/.test(await page.$eval("#console", (e) => e.textContent)),
      "the termination line is on the page");
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // At 1.59 times the picture's size the page scales as the window does:
    // the same pixels as the window's scaling, and no neighbouring rows alike
    // where the rows of the screen they stand for differ.
    ({ page, errors } = await openPage(browser, url, query, { width: 1018, height: 1400 }));
    await typeKeys(page, toForm);
    const [fracWidth] = await canvasSize(page);
    check(fracWidth === 1018, `the canvas is 1018 pixels wide at a 1018 pixels wide page (${fracWidth})`);
    const matched = {};
    await expectPicture(page, drive, toForm, "the patient form at 1.59 times", matched);
    const shot = path.join(work, "fractional.png");
    fs.writeFileSync(shot, matched.png);
    const source = path.join(work, "form.png");
    fs.writeFileSync(source, headlessPicture(drive, toForm));
    const rows = spawnSync(scalePicture, ["rows", source, shot], { encoding: "utf8" });
    check(rows.status === 0, `no stroke of the form doubled in a pattern at 1.59 times ${rows.stdout}${rows.stderr}`);
    // Alt+R hides the readout line and types nothing; again shows it.
    await page.keyboard.down("Alt");
    await page.keyboard.press("KeyR");
    await page.keyboard.up("Alt");
    check(await page.$eval("#readout", (e) => e.hidden), "Alt+R hides the readout line");
    await expectPicture(page, drive, toForm, "the form after Alt+R, with nothing typed");
    await page.keyboard.down("Alt");
    await page.keyboard.press("KeyR");
    await page.keyboard.up("Alt");
    check(!(await page.$eval("#readout", (e) => e.hidden)), "Alt+R again shows it");
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // Typed text in the form: Cyrillic from the Russian layout, editing keys.
    ({ page, errors } = await openPage(browser, url, query));
    await typeKeys(page, toForm + typed);
    await expectPicture(page, drive, toForm + typed, "Cyrillic and editing keys in the patient form");
    // Ctrl+Break there ends the run from deep in its keyboard wait, as in
    // velmor-headless: exit code 255, "^C" on the console.
    await page.keyboard.down("Control");
    await page.keyboard.press("Pause");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => window.velmor.ended !== null, { timeout: 10000 });
    check(await page.evaluate(() => window.velmor.ended) === 255, "Ctrl+Break ends the run with code 255");
    check(/\^C/.test(await page.$eval("#console", (e) => e.textContent)), "Ctrl+Break's ^C is on the page's console");
    check(/exit code 255/.test(await page.$eval("#status", (e) => e.textContent)), "the page says the run ended, and how");
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // The readout under the canvas says what velmor-headless's readout says;
    // a screen reader hears the menu item under the bar, the chooser entry
    // and the measuring cursor through the live region, and finds the text
    // screen's rows.
    ({ page, errors } = await openPage(browser, url, query));
    const log = await accessibleTexts(page, "Readout");
    check(log.found && log.role === "log", `the readout's live region is in the accessibility tree (${log.role})`);
    check(await heard(page, "Readout", "Главное меню: Регистрация ЭКГ"), "the first menu item is said");
    check(await heard(page, "Text screen", "Главное меню"), "the text screen's rows are there to read");
    await typeKeys(page, "{Down}");
    check(await heard(page, "Readout", "Главное меню: Анализ ранее снятой экг"), "the menu item under the bar is said");
    await typeKeys(page, `{Enter}${"{Right}".repeat(7)}`);
    check(await heard(page, "Readout", "NORM75.CAR"), "the chooser entry under the highlight is said");
    const toCursor = `{Enter}${"{Enter}".repeat(8)}{Space}{Space}N{Space}`;
    await typeKeys(page, toCursor);
    const want = headlessReadout(drive, `{Down}{Enter}${"{Right}".repeat(7)}${toCursor}`);
    check(/^Interval P-Q/.test(want), `velmor-headless's readout is on the interval cursor (${want})`);
    let line = "";
    for (let i = 0; i < 50 && line !== want; ++i) {
      line = await page.$eval("#readout", (e) => e.textContent);
      if (line !== want) await new Promise((r) => setTimeout(r, 100));
    }
    check(line === want, `the line under the canvas is velmor-headless's readout (${line})`);
    check(await heard(page, "Readout", want.replaceAll(" · ", ", ")), "the cursor's readout is said");
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // Cardiograms from the user's computer: one by the file button, one
    // dropped on the page; the chooser lists both in C:\SAMPLES.
    const norm = fs.readFileSync(path.join(samplesDir, "NORM75.CAR"));
    const upload = path.join(work, "My heart.car");
    fs.writeFileSync(upload, norm);
    ({ page, errors } = await openPage(browser, url, query));
    await page.waitForFunction(() => window.velmor.ready);
    const input = await page.$("#add-files");
    await input.uploadFile(upload);
    await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent));
    await page.evaluate(async (base64) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "DROPPED.CAR"));
      data.items.add(new File(["not a cardiogram"], "notes.txt"));
      const drop = new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true });
      document.getElementById("screen").dispatchEvent(drop);
      while (!/DROPPED/.test(document.getElementById("status").textContent)) await new Promise((r) => setTimeout(r, 20));
    }, norm.toString("base64"));
    check(/notes\.txt: not a \.car file/.test(await page.$eval("#status", (e) => e.textContent)),
      "a dropped file that is no .car is refused and said so");
    await typeKeys(page, "{Down}{Enter}");
    const added = makeDrive("c-added", { "My heart.car": norm, "DROPPED.CAR": norm });
    await expectPicture(page, added, "{Down}{Enter}", "the chooser with the cardiograms added");
    await page.close();

    // A record from the user's computer: record 100's header, signal and
    // annotation files taken together by the file button. It shows as
    // <100.HEA>; into its MLII folder, the minute and ten-second folders,
    // and the strip 60.01 s in, whose analysis screens are velmor-headless's
    // for the same record.
    const recordFiles = ["100.hea", "100.dat", "100.atr"].map((f) => path.join(recordDir, f));
    ({ page, errors } = await openPage(browser, url, query));
    await page.waitForFunction(() => window.velmor.ready);
    const recordsFetched = () => page.evaluate(() =>
      performance.getEntriesByType("resource").some((e) => /records\.(js|wasm)$/.test(e.name)));
    check(!(await recordsFetched()), "the records program is not fetched before a record is added");
    await (await page.$("#add-files")).uploadFile(...recordFiles);
    await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent));
    check(/100\.hea, 100\.dat, 100\.atr added to/.test(await page.$eval("#status", (e) => e.textContent)),
      "the record's three files are added together");
    check(await recordsFetched(), "the records program is fetched with the record");
    const withRecord = makeDrive("c-record", Object.fromEntries(recordFiles.map((f) => [path.basename(f), fs.readFileSync(f)])));
    await typeKeys(page, "{Down}{Enter}");
    await expectPicture(page, withRecord, "{Down}{Enter}", "the chooser shows the record as <100.HEA>");
    // [C:..] <..> <100.HEA>; [C:..] <..> <MLII>; <00H00M> <00H01M>; <00M50S> <01M00S>; 01M00S00.CAR, its first strip.
    const toStrip = "{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}";
    await typeKeys(page, toStrip);
    let recordKeys = `{Down}{Enter}${toStrip}`;
    await expectPicture(page, withRecord, recordKeys, "the strip 01M00S00.CAR in <100.HEA>\\<MLII>\\<00H01M>\\<01M00S>");
    for (const [part, what] of [[`{Enter}${"{Enter}".repeat(8)}`, "the strip's interval screen"],
      ["{Space}{Space}N{Space}{Space}{Space}{Space}K{Space}", "a P-Q interval measured on the strip"]]) {
      await typeKeys(page, part);
      recordKeys += part;
      await expectPicture(page, withRecord, recordKeys, what);
    }
    // Beside the opened strip, the record's overview: velmor-headless's for
    // the strip, scaled evenly as the window scales it to a box as high as
    // the canvas.
    let panel = await overviewPanel(page);
    check(panel.shown && Math.abs(panel.panel.left - panel.canvas.right) < 1 && panel.panel.top === panel.canvas.top &&
      panel.panel.height === panel.canvas.height, `the overview stands beside the canvas, as high as it (${JSON.stringify(panel)})`);
    const overview = headlessOverview(withRecord, recordKeys);
    let differ = await canvasDiffers(page, overview, {}, "overview");
    check(differ === 0, `the overview shows velmor-headless's overview of the strip${differ === 0 ? "" : ` (${differ} pixels differ)`}`);
    // The cursor by the beat at 60.36 s: the readout names it from 100.atr,
    // as velmor-headless's does.
    const toBeat = "{Space}".repeat(50);
    await typeKeys(page, toBeat);
    recordKeys += toBeat;
    const beatLine = headlessReadout(withRecord, recordKeys);
    check(/ · beat N at \d+\.\d\d s/.test(beatLine), `velmor-headless's readout names an N beat (${beatLine})`);
    await page.waitForFunction((want) => document.getElementById("readout").textContent === want, { timeout: 5000 }, beatLine)
      .catch(() => {});
    const pageLine = await page.$eval("#readout", (e) => e.textContent);
    check(pageLine === beatLine, `the line under the canvas names the beat as velmor-headless's does (${pageLine})`);
    // Alt+O hides the overview and types nothing: the picture takes the
    // room, as velmor-headless draws it; again shows it, as it was.
    for (const shown of [false, true]) {
      await page.keyboard.down("Alt");
      await page.keyboard.press("KeyO");
      await page.keyboard.up("Alt");
      panel = await overviewPanel(page);
      check(panel.shown === shown, `Alt+O ${shown ? "shows the overview again" : "hides the overview"}`);
      await expectPicture(page, withRecord, recordKeys, `the screen after Alt+O, with nothing typed`);
    }
    differ = await canvasDiffers(page, headlessOverview(withRecord, recordKeys), {}, "overview");
    check(differ === 0, `the overview shown again is velmor-headless's${differ === 0 ? "" : ` (${differ} pixels differ)`}`);
    // Every other mark at a Space, and the report: its PDF, made in the
    // page, ends in the page of the record's leads, laid out by the records
    // program, and reads as velmor-headless's, that page too.
    const toReport = `${"{Space}N{Space}K".repeat(8)}{Space}{Enter}`;
    await typeKeys(page, toReport);
    recordKeys += toReport;
    const recordDownloads = await allowDownloads(page);
    headlessPicture(withRecord, recordKeys);
    check(await downloaded(page, recordDownloads, "100.pdf"), "the strip's report has its PDF beside it");
    const leads = spawnSync(pdfCheck, ["--leads", path.join(recordDownloads, "100.pdf")], { encoding: "utf8" });
    check(leads.status === 0, `its last page holds the record's leads on calibrated paper ${leads.stdout}${leads.stderr}`);
    const alike = readsAlike(path.join(recordDownloads, "100.pdf"), path.join(withRecord, "VELMOR", "100.pdf"));
    check(alike === "", `the strip's PDF reads as velmor-headless's, line for line ${alike}`);
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // 100.atr added after the record was opened (listed in the chooser)
    // without it: the strip opened then carries its labels, its overview
    // velmor-headless's for the record with all three files.
    ({ page, errors } = await openPage(browser, url, query));
    await page.waitForFunction(() => window.velmor.ready);
    await (await page.$("#add-files")).uploadFile(...recordFiles.slice(0, 2));
    await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent));
    const intoRecord = "{Down}{Enter}{Right}{Right}{Enter}";
    await typeKeys(page, intoRecord);
    await expectPicture(page, makeDrive("c-record-later", Object.fromEntries(recordFiles.slice(0, 2)
      .map((f) => [path.basename(f), fs.readFileSync(f)]))), intoRecord, "the record's folder, without 100.atr");
    await page.evaluate(() => (document.getElementById("status").textContent = ""));
    await (await page.$("#add-files")).uploadFile(recordFiles[2]);
    await page.waitForFunction(() => /100\.atr added to/.test(document.getElementById("status").textContent));
    const laterKeys = `${intoRecord}${toStrip.slice("{Right}{Right}{Enter}".length)}{Enter}`;
    await typeKeys(page, laterKeys.slice(intoRecord.length));
    differ = await canvasDiffers(page, headlessOverview(withRecord, laterKeys), {}, "overview");
    check(differ === 0, `a strip opened after 100.atr was added shows its labels${differ === 0 ? "" : ` (${differ} pixels differ)`}`);
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // A record whose reading takes long (made slow here, as a day-long
    // record's is) is read beside the page: the status line tells how far
    // it has come, the workstation takes keys meanwhile, and then the record
    // is added and opens. A file too large for the page's memory is refused
    // before it is read (a sparse file: nothing of it is on the disk).
    ({ page, errors } = await openPage(browser, url, query));
    await page.waitForFunction(() => window.velmor.ready);
    await page.evaluate(() => {
      window.velmor.slowReading = 4000;
      const status = document.getElementById("status");
      window.statusSeen = [];
      new MutationObserver(() => window.statusSeen.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
    });
    await (await page.$("#add-files")).uploadFile(...recordFiles);
    await page.waitForFunction(() => /^Reading 100\.hea: \d+ %$/.test(document.getElementById("status").textContent),
      { timeout: 10000 });
    const pictures = await page.evaluate(() => window.velmor.pictures);
    await typeKeys(page, "{Down}");
    await page.waitForFunction((n) => window.velmor.pictures > n, {}, pictures);
    check(/^Reading 100\.hea/.test(await page.$eval("#status", (e) => e.textContent)),
      "the workstation answers a key while a long reading goes on");
    await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent), { timeout: 20000 });
    const percents = new Set((await page.evaluate(() => window.statusSeen))
      .map((t) => /^Reading 100\.hea: (\d+) %$/.exec(t)).filter((m) => m).map((m) => Number(m[1])));
    check(percents.size >= 2 && Math.max(...percents) > Math.min(...percents),
      `the status line tells the reading's progress as it goes (${[...percents].join(", ")} %)`);
    await typeKeys(page, "{Enter}");
    await expectPicture(page, withRecord, "{Down}{Enter}", "the record read slowly shows in the chooser");
    const huge = path.join(work, "huge.edf");
    fs.rmSync(huge, { force: true });
    fs.writeFileSync(huge, "");
    fs.truncateSync(huge, (512 << 20) + 1);
    await (await page.$("#add-files")).uploadFile(huge);
    await page.waitForFunction(() => /huge\.edf/.test(document.getElementById("status").textContent));
    check(/^huge\.edf: too large for the page$/.test(await page.$eval("#status", (e) => e.textContent)),
      "a file too large for the page is refused before it is read");
    fs.rmSync(huge, { force: true });
    check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
    await page.close();

    // EDF+ and BDF+ files (20 s of record 100, written by EDFlib), which the
    // page reads on its own: each opens as a folder whose strip shows as
    // velmor-headless (through EDFlib) shows it.
    const short = path.join(work, "short");
    fs.rmSync(short, { recursive: true, force: true });
    fs.mkdirSync(short);
    fs.writeFileSync(path.join(short, "short.dat"), fs.readFileSync(path.join(recordDir, "100.dat")).subarray(0, 21600));
    fs.writeFileSync(path.join(short, "short.hea"),
      "short 2 360 7200\nshort.dat 212 200 11 1024 995 0 0 MLII\nshort.dat 212 200 11 1024 1011 0 0 V5\n");
    const files = [];
    for (const kind of ["EDF", "BDF"]) {
      const file = path.join(short, `plus.${kind.toLowerCase()}`);
      execFileSync(makeEdf, [path.join(short, "short.hea"), kind, file]);
      files.push([`${kind}+`, file]);
    }
    // A DICOM 12-lead ECG that DCMTK's dump2dcm writes (implicit VR, the
    // patient in UTF-8 Cyrillic), read in the page by dicom-parser: its
    // strip, and the patient form filled from the file, as velmor-headless
    // (through DCMTK) shows them.
    if (hasDump2dcm) {
      const dicom = path.join(work, "dicom");
      fs.rmSync(dicom, { recursive: true, force: true });
      fs.mkdirSync(dicom);
      execFileSync("node", [path.join(__dirname, "make_dicom.cjs"), path.join(recordDir, "100.dat"), dicom]);
      files.push(["DICOM", path.join(dicom, "twelve.dcm")]);
    } else {
      console.log("web_test: dump2dcm is missing; no DICOM file is tried");
    }
    for (const [kind, file] of files) {
      ({ page, errors } = await openPage(browser, url, query));
      await page.waitForFunction(() => window.velmor.ready);
      await (await page.$("#add-files")).uploadFile(file);
      await page.waitForFunction(() => /added to/.test(document.getElementById("status").textContent));
      const drive = makeDrive(`c-${kind}`, { [path.basename(file)]: fs.readFileSync(file) });
      // The record's folder, its first lead, its time folders, a strip; then the screen the Enters reach:
      // the interval screen, for the DICOM file the patient form filled from it.
      let keys = "{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}";
      await typeKeys(page, keys);
      await expectPicture(page, drive, keys, `a strip in the ${kind} file's folder`);
      const further = `{Enter}${"{Enter}".repeat(8)}`;
      await typeKeys(page, further);
      keys += further;
      await expectPicture(page, drive, keys, `the ${kind === "DICOM" ? "patient form" : "interval screen"} of a strip from the ${kind} file`);
      // Beside it the record's overview, read by the page's own readers, is
      // velmor-headless's for the same strip: for the DICOM file the 12-lead
      // page, its leads named, its rhythm strip and its beat labels.
      const differ = await canvasDiffers(page, headlessOverview(drive, keys), {}, "overview");
      check((await overviewPanel(page)).shown, `the ${kind} file's strip shows its overview`);
      check(differ === 0, `the ${kind} file's overview is velmor-headless's${differ === 0 ? "" : ` (${differ} pixels differ)`}`);
      check(errors.length === 0, `no errors on the page ${errors.join("; ")}`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`web_test: FAILED: ${e.stack || e}`);
  process.exit(1);
});
