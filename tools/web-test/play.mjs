// The page test (make test-web): serves out/web/, opens it in headless Chromium with a fresh
// profile, and plays it with touch events as a child would, from the splash into the first step
// of each recipe, reading the game's trace lines from the browser's console. Between recipes the
// page is reloaded and the preferences must have survived in IndexedDB. Back is tried as the
// Escape key and as the browser's history back, and the exit dialog's "yes" must stop at the
// grown-ups' gate without opening a tab. Screenshots go to out/web-test/ (phone and tablet
// sizes, and a landscape window), with report.txt: the frame cost in the page beside the same
// game's frame cost natively (the window on SDL's dummy driver), measured in this run.
//
//   node tools/web-test/play.mjs [NATIVE_PROGRAM]
// Chromium: $SK_CHROMIUM, else chromium or chromium-browser on PATH.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const repo = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const outDir = join(repo, 'out/web-test');
const nativeProgram = process.argv[2];
const PHONE = { width: 540, height: 960 };
const NARROW_PHONE = { width: 390, height: 844 };
const TABLET = { width: 768, height: 1024, deviceScaleFactor: 2 }; // a high-density screen
const LANDSCAPE = { width: 1024, height: 640 };
const PREFS_FILE = '/storage/sunny-kitchen/prefs.json';
// The first step of each recipe, and its card in the recipe choice.
const RECIPES = [
  { name: 'slice', card: 'card_slice', first: 'watermelon_slice mixing', size: PHONE },
  { name: 'cupcake', card: 'card_cupcake', first: 'Watermelon Cup Cake', size: NARROW_PHONE },
  { name: 'candy', card: 'card_candy', first: 'candy_selection', size: TABLET },
];

const failures = [];
const report = [];
function fail(what) {
  failures.push(what);
  console.log(`FAIL: ${what}`);
}
function note(line) {
  report.push(line);
  console.log(line);
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

function findChromium() {
  if (process.env.SK_CHROMIUM) return process.env.SK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/install-web-deps.sh installs it; or set SK_CHROMIUM)');
}

// --- the trace from the console ----------------------------------------------------------------
const TRACE = /^(\d+) (\d+\.\d{3}) ([a-z]+)(?: (.*))?$/;
const trace = []; // { load, frame, time, kind, text }
let load = 0;
const pageErrors = [];
const consoleLines = []; // everything the page wrote, for console.txt

function watch(page) {
  page.on('console', (msg) => {
    for (const line of msg.text().split('\n')) {
      consoleLines.push(`${load} ${msg.type()}: ${line}`);
      const m = TRACE.exec(line);
      if (m) trace.push({ load, frame: +m[1], time: +m[2], kind: m[3], text: m[4] ?? '' });
    }
  });
  page.on('pageerror', (e) => {
    pageErrors.push(String(e.message || e));
    consoleLines.push(`${load} pageerror: ${e.stack || e.message || e}`);
  });
}

async function waitFor(what, test, timeout = 30000, step = 100) {
  const until = Date.now() + timeout;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(step);
  }
}
const sceneLine = (name, from = 0) =>
  trace.find((t, i) => i >= from && t.load === load && t.kind === 'scene' && t.text === name);
const waitScene = (name, from = 0, timeout = 30000) =>
  waitFor(`scene "${name}"`, async () => sceneLine(name, from), timeout);

// --- touching the game's objects -----------------------------------------------------------------
async function locate(page, name) {
  return page.evaluate((n) => {
    Module.ccall('sk_web_locate', null, ['string'], [n]);
    return Module.skLocated;
  }, name);
}
function inside(page, p) {
  const v = page.viewport();
  return p && p.x >= 0 && p.y >= 0 && p.x < v.width && p.y < v.height;
}
// Taps an object once it is on the screen and has come to rest (dialogs and strips slide in).
async function tapObject(page, name, timeout = 20000) {
  let last = null;
  const p = await waitFor(`"${name}" on the screen`, async () => {
    const at = await locate(page, name);
    const still = inside(page, at) && last && Math.abs(at.x - last.x) < 0.5 && Math.abs(at.y - last.y) < 0.5;
    last = at;
    return still ? at : null;
  }, timeout, 150);
  await page.touchscreen.tap(p.x, p.y);
  return p;
}

async function shot(page, file) {
  await page.screenshot({ path: join(outDir, file) });
}

async function storedPrefs(page) {
  await waitFor('the preferences stored', () => page.evaluate(() => Module.skPrefsStored()), 10000);
  return page.evaluate((f) => {
    try {
      return JSON.parse(FS.readFile(f, { encoding: 'utf8' }));
    } catch {
      return null;
    }
  }, PREFS_FILE);
}

async function setSize(page, size) {
  await page.setViewport({ deviceScaleFactor: 1, ...size, isMobile: true, hasTouch: true });
}

// From the main menu into the recipe's first step: play, the recipe choice (closing the
// full-screen ad of the loading scene when it shows), the card, the loading scene again.
async function playInto(page, recipe, from) {
  await tapObject(page, 'play');
  const choice = await waitFor('the recipe choice', async () => {
    if (sceneLine('Scene1', from)) return true;
    const close = await locate(page, 'HouseAdClose');
    if (inside(page, close)) await page.touchscreen.tap(close.x, close.y);
    return false;
  }, 30000, 250);
  // The strip slides in; the card is paged in with the arrows when it is not on the screen.
  await sleep(2600);
  for (let turn = 0; turn < 4 && !inside(page, await locate(page, recipe.card)); ++turn) {
    await tapObject(page, 'left');
    await sleep(600);
  }
  const shown = trace.length;
  await tapObject(page, recipe.card);
  await waitFor(`the first step of the ${recipe.name}`, async () => {
    if (sceneLine(recipe.first, shown)) return true;
    const close = await locate(page, 'HouseAdClose');
    if (inside(page, close)) await page.touchscreen.tap(close.x, close.y);
    return false;
  }, 40000, 250);
  return choice;
}

// --- the run ------------------------------------------------------------------------------------
mkdirSync(outDir, { recursive: true });
const { server, url } = await serve(0);
const profile = mkdtempSync(join(tmpdir(), 'sk-web-test-'));
const args = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`,
];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: findChromium(), headless: true, args, userDataDir: profile,
  ignoreDefaultArgs: ['--enable-automation'],
});
const pageCosts = [];
try {
  const page = await browser.newPage();
  watch(page);
  await setSize(page, PHONE);
  await page.goto(url, { waitUntil: 'load' });
  const started = await waitScene('LoadingScreen', 0, 60000);
  note(`page: the game started (frame ${started.frame})`);
  const renderer = await waitFor('the renderer line', async () =>
    trace.find((t) => t.kind === 'log' && t.text.startsWith('the window draws with')), 10000);
  note(`page: ${renderer.text}`);
  await waitScene('MainMenu');
  // The figure: the splash and the main menu untouched for the first 600 frames, as natively.
  const idle = await waitFor('the first frame cost line', async () =>
    trace.find((t) => t.kind === 'log' && t.text.startsWith('frame cost over')), 30000);
  pageCosts.push(idle.text);
  await shot(page, 'phone-main-menu.png');
  // Headless Chromium lets sound start untouched; a phone's browser does not. The sound is put
  // in the state such a browser starts it in, for the first tap to wake.
  const soundBefore = await page.evaluate(async () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return 'none';
    await ctx.suspend();
    return ctx.state;
  });
  if (soundBefore !== 'suspended') fail(`the sound could not be suspended before the first tap (${soundBefore})`);

  // Back, as the Escape key and as the browser's history back: the exit dialog comes and goes.
  // The first tap of the page also unlocks the sound and asks for the whole screen.
  for (const [how, press] of [
    ['Escape', () => page.keyboard.press('Escape')],
    ['history back', () => page.evaluate(() => history.back())],
  ]) {
    if (how === 'history back') {
      // The page's own history entry is made under the first tap (browsers drop entries made
      // without one): the cross of the dialog was that tap.
      if (!(await page.evaluate(() => history.state && history.state.sunnyKitchen)))
        fail('no history entry of the page after the first tap');
    }
    await press();
    try {
      await waitFor(`the exit dialog after ${how}`, async () => inside(page, await locate(page, 'x')), 5000);
      if (how === 'Escape') await shot(page, 'phone-exit-dialog.png');
      await tapObject(page, 'x');
      await sleep(900);
    } catch (e) {
      fail(`Back as ${how}: ${e.message}`);
    }
  }
  const unlocked = await page.evaluate(() => ({
    audio: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
    fullscreen: !!document.fullscreenElement,
  }));
  note(`page: the sound was ${soundBefore} before the first tap (as a phone's browser starts it); after it the sound is ${unlocked.audio}, full screen ${unlocked.fullscreen ? 'on' : 'off'}`);
  if (unlocked.audio !== 'running') fail(`the sound is ${unlocked.audio} after the first tap`);
  if (!unlocked.fullscreen) fail('the first tap did not take the page full screen');

  // The exit dialog's "yes" goes to the store page only through the grown-ups' gate.
  const before = trace.length;
  const tabs = (await browser.pages()).length;
  await page.keyboard.press('Escape');
  await tapObject(page, 'yes', 5000);
  try {
    await waitFor('the gate', async () => trace.slice(before).find((t) => t.kind === 'gate' && t.text === 'open'), 5000);
    await sleep(1000);
    await shot(page, 'phone-gate.png');
    if (trace.slice(before).some((t) => t.kind === 'url')) fail('an address was opened before the gate was passed');
    if ((await browser.pages()).length !== tabs) fail('a tab opened before the gate was passed');
  } catch (e) {
    fail(`the exit dialog's yes: ${e.message}`);
  }

  let prefs = null;
  for (const recipe of RECIPES) {
    {
      // A reload (the gate is left open above): a new visit to the page, with what the last one
      // stored.
      prefs = await storedPrefs(page);
      if (!prefs || Object.keys(prefs).length === 0) fail(`nothing stored in ${PREFS_FILE} before the reload`);
      await setSize(page, recipe.size);
      ++load;
      await page.reload({ waitUntil: 'load' });
      await waitScene('MainMenu', 0, 60000);
      if (recipe.size === TABLET) await shot(page, 'tablet-main-menu.png');
      const after = await storedPrefs(page);
      const written = new Set(trace.filter((t) => t.load === load && t.kind === 'pref').map((t) => t.text.split(' ')[0]));
      const lost = Object.keys(prefs || {}).filter((k) => !after || !(k in after) || (!written.has(k) && after[k] !== prefs[k]));
      if (lost.length) fail(`preferences lost in the reload: ${lost.join(', ')}`);
      else note(`page: reload ${load}: the ${Object.keys(prefs || {}).length} stored preferences came back (${Object.keys(prefs || {}).join(', ')})`);
    }
    const from = trace.length;
    const size = recipe.size === TABLET ? 'tablet' : `phone-${recipe.size.width}x${recipe.size.height}`;
    try {
      await playInto(page, recipe, from);
      await sleep(1500);
      await shot(page, `${size}-${recipe.name}-first-step.png`);
      note(`page: ${recipe.name}: from the main menu into "${recipe.first}" at ${size} size`);
    } catch (e) {
      await shot(page, `${size}-${recipe.name}-stuck.png`);
      fail(`${recipe.name}: ${e.message}`);
    }
  }
  // Portrait fit at another window shape: the same kitchen, letterboxed in a wide window.
  await setSize(page, LANDSCAPE);
  await sleep(1000);
  await shot(page, 'landscape-candy.png');
  await setSize(page, TABLET);

  for (const t of trace) if (t.kind === 'log' && t.text.startsWith('frame cost over') && t !== idle) pageCosts.push(t.text);
  const errors = trace.filter((t) => t.kind === 'error');
  for (const e of errors) note(`page error line (load ${e.load}, frame ${e.frame}): ${e.text}`);
  if (errors.length) fail(`${errors.length} error line(s) in the trace`);
  for (const e of pageErrors) fail(`page error: ${e}`);
  writeFileSync(join(outDir, 'trace.txt'), trace.map((t) => `${t.load} ${t.frame} ${t.time.toFixed(3)} ${t.kind} ${t.text}`).join('\n') + '\n');
} catch (e) {
  fail(e.stack || String(e));
} finally {
  writeFileSync(join(outDir, 'console.txt'), consoleLines.join('\n') + '\n');
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

// --- the native figure, in the same run --------------------------------------------------------
async function nativeCost(program) {
  const dir = mkdtempSync(join(tmpdir(), 'sk-web-native-'));
  const settings = JSON.parse(readFileSync(join(repo, 'config/settings.json'), 'utf8'));
  settings.window = PHONE;
  writeFileSync(join(dir, 'settings.json'), JSON.stringify(settings));
  const child = spawn(program, ['--verbose', '--settings', join(dir, 'settings.json'), '--prefs', join(dir, 'prefs.json')], {
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let text = '';
  const line = await new Promise((ok) => {
    const timer = setTimeout(() => ok(null), 60000);
    child.stderr.on('data', (d) => {
      text += d;
      const m = /debug: (frame cost over [^\n]*)\n/.exec(text);
      if (m) {
        clearTimeout(timer);
        ok(m[1]);
      }
    });
    child.on('exit', () => ok(null));
  });
  const renderer = /debug: (the window draws with [^\n]*)/.exec(text);
  child.kill('SIGINT');
  rmSync(dir, { recursive: true, force: true });
  return { line, renderer: renderer ? renderer[1] : '' };
}

// One figure of a frame cost line: the mean or the median of its update or its draw.
const figure = (line, part, what) => {
  const m = new RegExp(`${part}[^;]*?${what} ([0-9.]+) ms`).exec(line || '');
  return m ? Number(m[1]) : NaN;
};
note('');
note('frame cost, the game\'s own timing (the first 600 frames: splash and main menu, untouched, 540x960):');
note(`  page (headless Chromium): ${pageCosts[0] ?? 'none'}`);
if (nativeProgram) {
  const native = await nativeCost(nativeProgram);
  note(`  native (${native.renderer || 'window'}, SDL dummy driver): ${native.line ?? 'none'}`);
  if (!native.line) fail('the native program gave no frame cost line');
  for (const part of ['update', 'draw']) {
    const ratio = (what) => figure(pageCosts[0], part, what) / figure(native.line, part, what);
    const [mean, median] = [ratio('mean'), ratio('median')];
    if (mean > 0 && median > 0)
      note(`  ${part}: the page takes ${mean.toFixed(2)} times the native time on the mean, ${median.toFixed(2)} times on the median`);
  }
}
if (pageCosts.length > 1) {
  note('frame cost in the page while playing (600 frames each):');
  for (const c of pageCosts.slice(1)) note(`  ${c}`);
}
writeFileSync(join(outDir, 'report.txt'), report.join('\n') + '\n');
if (failures.length) {
  console.log(`\n${failures.length} failure(s); screenshots and trace in out/web-test/`);
  process.exit(1);
}
console.log('\nthe page plays; screenshots, trace.txt and report.txt in out/web-test/');
