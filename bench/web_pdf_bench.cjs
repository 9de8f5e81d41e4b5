// The page's PDF report in headless Chromium: from Enter on the results
// screen to the PDF offered among the downloads, the first in a fresh page
// (pdf-lib, its font engine and the fonts fetched then) and again (the
// report written anew), with the PDF's size; the median of the runs.
//   node web_pdf_bench.cjs PAGE-DIR NODE-MODULES RUNS
"use strict";
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { launch, serve, typeKeys, openPage } = require("../tests/web/browser.cjs");

const [pageDir, modulesDir, runsText] = process.argv.slice(2);
const runs = Number(runsText) || 10;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const pdfLink = "#download-list a[download='1234_98.pdf']";

async function main() {
  const { server, url } = await serve(pageDir);
  const browser = await launch(modulesDir);
  // The demo's analysis (scripts/analysis_keys.sh), the way to NORM75.CAR
  // led past the other samples, up to the Enter that writes the report.
  const script = execFileSync("bash", [path.join(__dirname, "../scripts/analysis_keys.sh")]).toString().trim()
    .replace(/^\{Down\}\{Enter\}\{Right\}\{Enter\}/, `{Down}{Enter}${"{Right}".repeat(7)}{Enter}`);
  const toResults = script.slice(0, script.lastIndexOf("{Enter}"));
  const first = [], again = [];
  let size = 0;
  try {
    for (let run = 0; run < runs; ++run) {
      const { page } = await openPage(browser, url, "?clock=1998-03-05T09:58:00");
      await page.waitForFunction(() => window.velmor.ready);
      await typeKeys(page, toResults);
      await new Promise((r) => setTimeout(r, 300));
      let start = Date.now();
      await page.keyboard.press("Enter");
      await page.waitForSelector(pdfLink, { timeout: 30000 });
      first.push(Date.now() - start);
      const before = await page.$eval(pdfLink, (a) => a.href);
      start = Date.now();
      await page.keyboard.press("Enter");
      await page.waitForFunction((link, href) => document.querySelector(link).href !== href, { timeout: 30000 }, pdfLink, before);
      again.push(Date.now() - start);
      size = await page.$eval(pdfLink, (a) => fetch(a.href).then((r) => r.arrayBuffer()).then((b) => b.byteLength));
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`page, Enter to the PDF offered, ${runs} runs:`);
  console.log(`  first in a fresh page: median ${median(first)} ms (max ${Math.max(...first)})`);
  console.log(`  again: median ${median(again)} ms (max ${Math.max(...again)})`);
  console.log(`  PDF report ${size} bytes`);
}

main().catch((e) => {
  console.error(`web_pdf_bench: ${e.stack || e}`);
  process.exit(1);
});
