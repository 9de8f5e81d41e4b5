// What the browser test and the web benchmark share: the page served on
// 127.0.0.1, Debian's Chromium started headless through puppeteer-core, and
// keys typed as real key events from a key script in velmor-headless's
// notation.
"use strict";
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { execFileSync } = require("node:child_process");

// The system's browser: CHROMIUM names another one.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

async function launch(modulesDir) {
  const puppeteer = require(path.join(modulesDir, "puppeteer-core"));
  // No background connections: this machine has no network beyond its
  // package mirrors, and Chromium's own would only be refused. Chromium
  // will not start as root inside its sandbox.
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args });
}

async function serve(pageDir) {
  const { startServer } = await import(pathToFileURL(path.join(__dirname, "../../src/host/web/serve.mjs")).href);
  const server = await startServer(pageDir, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Where the Russian (ЙЦУКЕН) layout puts each letter, as a clinician's
// keyboard sends it.
const kRussian = "йцукенгшщзхъфывапролджэячсмитьбю";
const kRussianCodes = ["KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP", "BracketLeft",
  "BracketRight", "KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote",
  "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period"];
const kTokens = { Enter: "Enter", Esc: "Escape", Space: " ", Tab: "Tab", Bksp: "Backspace", Up: "ArrowUp",
  Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", Home: "Home", End: "End", PgUp: "PageUp",
  PgDn: "PageDown", Ins: "Insert", Del: "Delete" };
for (let i = 1; i <= 10; ++i) kTokens[`F${i}`] = `F${i}`;

// A character the US layout lacks, sent as the Russian layout sends it.
async function typeRussian(page, cdp, ch) {
  const lower = ch.toLowerCase();
  let code = kRussianCodes[kRussian.indexOf(lower)];
  let shift = ch !== lower;
  if (lower === "ё") code = "Backquote";
  if (ch === "№") [code, shift] = ["Digit3", true];
  if (!code) throw new Error(`no key types ${ch}`);
  const modifiers = shift ? 8 : 0;
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, code, text: ch, unmodifiedText: lower, modifiers });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch, code, modifiers });
}

// Types a key script: {Token} for the named keys, every other character as
// itself. {wait MS} waits MS ms.
async function typeKeys(page, script) {
  const cdp = await page.createCDPSession();
  for (const part of script.match(/\{[^}]*\}|[^{]/gu) || []) {
    if (part.startsWith("{")) {
      const name = part.slice(1, -1);
      const wait = /^wait (\d+)$/.exec(name);
      if (wait) await new Promise((r) => setTimeout(r, Number(wait[1])));
      else if (kTokens[name]) await page.keyboard.press(kTokens[name]);
      else throw new Error(`unknown key ${part}`);
    } else if (/^[\x20-\x7e]$/.test(part)) {
      await page.keyboard.press(part);
    } else {
      await typeRussian(page, cdp, part);
    }
  }
  await cdp.detach();
}

// Opens the page and waits for the program's first picture.
async function openPage(browser, url, query = "", viewport = { width: 1024, height: 900 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(url + query);
  await page.waitForFunction(() => window.velmor && window.velmor.pictures > 0, { timeout: 20000 });
  return { page, errors };
}

module.exports = { launch, serve, typeKeys, openPage };
