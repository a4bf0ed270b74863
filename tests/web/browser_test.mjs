// The browser page in headless Chromium, loaded from the local services as a player's browser
// loads it: the home scene comes up within the page's byte budget, in English, Japanese and
// Russian, filling a phone and as a strip on a desktop; a hidden page runs no frames; the sound
// waits for the first gesture; a pack bought through the sandbox's payment centre credits its
// coins; and the coins and a language chosen on the first visit are still there after the page
// is opened again (the store's IndexedDB folder).
// Any error of the page or on its console fails the test. Screenshots go to OUT_DIR.
//
// node browser_test.mjs SERVICES PAGE_DIR OUT_DIR
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const [servicesBin, pageDir, outDir] = process.argv.slice(2);
const scriptsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'scripts');
const chromium = process.env.TENFOLD_CHROMIUM || '/usr/bin/chromium';
const kTimeoutMs = 60000;
// Everything the page loads before the home scene, over the wire.
const kPageBudgetBytes = 6 * 1000 * 1000;
fs.mkdirSync(outDir, { recursive: true });

const problems = [];
function check(ok, what) {
  if (!ok) problems.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

// The services on a free port; resolves to the page's address they print.
function startServices() {
  const services = spawn(servicesBin, ['--port', '0', '--play', pageDir, '--play', scriptsDir,
    '--exit-after', '300', '--log', path.join(outDir, 'services.log')],
  { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = new Promise((resolve, reject) => {
    let text = '';
    services.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /the game's page: (\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    services.on('exit', (code) => reject(new Error(`tenfold-services ended (${code})`)));
  });
  return { services, address };
}

// Opens the page in CONTEXT and collects its console lines; `languages` stands in for the
// browser's language settings, `viewport` for the device (a tall window by default).
async function openPage(context, url, languages, viewport = { width: 540, height: 960 }) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (languages) {
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
  }
  const lines = [];
  const waiters = [];
  // The bytes the page's files hold and those that came over the wire (compressed, with the
  // headers), as the browser's network layer counts them.
  let bytes = 0;
  let wire = 0;
  page.on('response', async (response) => {
    try { bytes += (await response.buffer()).length; } catch { /* a redirect has no body */ }
  });
  const network = await page.createCDPSession();
  await network.send('Network.enable');
  network.on('Network.loadingFinished', (event) => { wire += event.encodedDataLength; });
  const encodings = new Map();
  page.on('response', (response) => {
    const encoding = response.headers()['content-encoding'];
    encodings.set(path.basename(new URL(response.url()).pathname), encoding || 'identity');
  });
  let sceneSeconds = null;
  page.on('console', (message) => {
    const text = message.text();
    if (sceneSeconds === null && text.startsWith('TENFOLD_SCENE scn_home')) sceneSeconds = page.secondsSoFar();
    if (message.type() === 'error') problems.push(`console error: ${text}`);
    lines.push(text);
    for (const w of [...waiters]) if (w.match(text)) waiters.splice(waiters.indexOf(w), 1);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  const started = Date.now();
  // The next console line that starts with PREFIX (or one already seen).
  page.lineStartingWith = (prefix) => new Promise((resolve, reject) => {
    const seen = lines.find((l) => l.startsWith(prefix));
    if (seen) return resolve(seen);
    const timer = setTimeout(() => reject(new Error(`no "${prefix}" on the console`)), kTimeoutMs);
    waiters.push({ match: (l) => l.startsWith(prefix) && (clearTimeout(timer), resolve(l), true) });
  });
  page.dump = async (name) => {
    const line = await page.lineStartingWith(`TENFOLD_DUMP ${name} `);
    return JSON.parse(line.slice(`TENFOLD_DUMP ${name} `.length));
  };
  // The next console line that holds TEXT (or one already seen).
  page.lineHolding = (text) => new Promise((resolve, reject) => {
    const seen = lines.find((l) => l.includes(text));
    if (seen) return resolve(seen);
    const timer = setTimeout(() => reject(new Error(`no "${text}" on the console`)), kTimeoutMs);
    waiters.push({ match: (l) => l.includes(text) && (clearTimeout(timer), resolve(l), true) });
  });
  page.lines = lines;
  page.bytesSoFar = () => bytes;
  page.wireBytesSoFar = () => wire;
  page.encodings = encodings;
  page.homeSeconds = () => sceneSeconds;
  page.secondsSoFar = () => (Date.now() - started) / 1000;
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// As a browser does when its tab goes to the background and comes back.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Where the canvas sits on the page (CSS pixels) and how many pixels it draws.
async function canvasBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { left: Math.round(box.left), width: Math.round(box.width), height: Math.round(box.height),
      pixelWidth: canvas.width, pixelHeight: canvas.height };
  });
}

async function settle(page, ms) {
  await page.lineStartingWith('TENFOLD_SCRIPT_END');
  await new Promise((r) => setTimeout(r, ms));
}

const { services, address } = startServices();
let browser;
try {
  const base = await address;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'],
  });

  // English: the home scene.
  const english = await browser.createBrowserContext();
  const home = await openPage(english, `${base}?script=home.txt`, ['en-US', 'en']);
  await home.lineStartingWith('TENFOLD_SCENE scn_home');
  const [raw, wire] = [home.bytesSoFar(), home.wireBytesSoFar()];
  console.log(`home after ${home.homeSeconds().toFixed(1)} s: ${raw} bytes of files, ${wire} over the wire`);
  check(wire <= kPageBudgetBytes, `the page comes in under ${kPageBudgetBytes} bytes before home (${wire})`);
  for (const file of ['tenfold.wasm', 'tenfold.data'])
    check(home.encodings.get(file) === 'gzip', `${file} comes gzipped (${home.encodings.get(file)})`);
  const homeDump = await home.dump('home');
  check(homeDump.scene === 'scn_home', `the home scene shows (${homeDump.scene})`);
  check((await home.lineStartingWith('TENFOLD_SCRIPT_END')) === 'TENFOLD_SCRIPT_END ok',
    'the home script ran to its end');
  await settle(home, 1500);
  await home.screenshot({ path: path.join(outDir, 'home-en.png') });

  // A hidden page runs nothing until it shows again, and then hears of the foreground.
  await setHidden(home, true);
  await home.lineHolding('The page is hidden');
  await new Promise((r) => setTimeout(r, 1500));
  await setHidden(home, false);
  const back = await home.lineHolding('The page shows again');
  check(/\(0 turns while hidden\)/.test(back), `no frame runs while the page is hidden (${back})`);

  // The sound waits for the player's first gesture, then starts.
  const soundBefore = await home.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  check(soundBefore !== undefined, `the page has a sound context (${soundBefore})`);
  if (soundBefore === 'suspended') {
    await home.keyboard.press('KeyA');
    await home.lineHolding('The sound starts with the first touch');
    const soundAfter = await home.evaluate(() => Module.SDL2.audioContext.state);
    check(soundAfter === 'running', `the sound runs after the first key (${soundAfter})`);
  } else {
    console.log(`note: this browser started the sound without a gesture (${soundBefore})`);
  }
  await home.close();

  // A phone in portrait: the page fills it, drawn on all its device pixels; a desktop window:
  // a portrait strip in the middle, which follows the window when it is resized.
  const phone = await openPage(english, `${base}?script=home.txt`, ['en-US', 'en'],
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await settle(phone, 1500);
  const phoneCanvas = await canvasBox(phone);
  check(phoneCanvas.left === 0 && phoneCanvas.width === 390 && phoneCanvas.height === 844,
    `the phone's page is all game (${JSON.stringify(phoneCanvas)})`);
  check(phoneCanvas.pixelWidth === 1170 && phoneCanvas.pixelHeight === 2532,
    `the phone's page draws on every device pixel (${phoneCanvas.pixelWidth}x${phoneCanvas.pixelHeight})`);
  await phone.screenshot({ path: path.join(outDir, 'home-phone.png') });
  await phone.close();
  const desk = await openPage(english, `${base}?script=home.txt`, ['en-US', 'en'], { width: 1280, height: 800 });
  await settle(desk, 1500);
  const deskCanvas = await canvasBox(desk);
  check(deskCanvas.height === 800 && deskCanvas.width === 450 && deskCanvas.left === 415,
    `the desktop's page is a portrait strip in the middle (${JSON.stringify(deskCanvas)})`);
  await desk.screenshot({ path: path.join(outDir, 'home-desktop.png') });
  await desk.setViewport({ width: 1000, height: 640 });
  await new Promise((r) => setTimeout(r, 1500));
  const resized = await canvasBox(desk);
  check(resized.height === 640 && resized.width === 360 && resized.pixelHeight === 640,
    `the strip follows the window's new size (${JSON.stringify(resized)})`);
  await desk.screenshot({ path: path.join(outDir, 'home-desktop-resized.png') });
  await desk.close();

  // A pack bought through the browser's requests, and its coins still there when the page is
  // opened again.
  const shop = await openPage(english, `${base}?script=buy_pack.txt`, ['en-US', 'en']);
  const bought = await shop.dump('bought');
  check(bought.save && bought.save.coin === 500, `the pack's 500 coins arrived (${bought.save && bought.save.coin})`);
  const orders = (bought.shop && bought.shop.orders) || [];
  check(orders.length === 1 && orders[0].state === 'paid',
    `the order book holds the one order, paid (${JSON.stringify(orders)})`);
  await settle(shop, 1000);
  await shop.screenshot({ path: path.join(outDir, 'shop-en.png') });
  await shop.close();
  const later = await openPage(english, `${base}?script=home.txt`, ['en-US', 'en']);
  const laterDump = await later.dump('home');
  check(laterDump.save && laterDump.save.coin === 500,
    `the coins are kept when the page is opened again (${laterDump.save && laterDump.save.coin})`);
  await english.close();

  // Japanese: the quit question in the device's language, then the page opened afresh in a
  // browser set to English keeps the language the first visit saved.
  const japanese = await browser.createBrowserContext();
  const quit = await openPage(japanese, `${base}?script=quit_question.txt`, ['ja-JP', 'ja']);
  const quitDump = await quit.dump('quit');
  check(quitDump.save && quitDump.save.language === 'ja', 'a Japanese browser gets Japanese');
  const question = quitDump.labels && quitDump.labels.quitPopup;
  check(question && /[\u3040-\u30ff\u4e00-\u9fff]/.test(question.tQuestion || ''),
    `the quit question is in Japanese (${question && question.tQuestion})`);
  await settle(quit, 1000);
  await quit.screenshot({ path: path.join(outDir, 'quit-ja.png') });
  await quit.close();
  const again = await openPage(japanese, `${base}?script=home.txt`, ['en-US', 'en']);
  const againDump = await again.dump('home');
  check(againDump.save && againDump.save.language === 'ja',
    `the saved language survives the page being opened again (${againDump.save && againDump.save.language})`);
  await japanese.close();

  // Russian: letters the main font lacks, drawn with the face packed into the page.
  const russian = await browser.createBrowserContext();
  const ru = await openPage(russian, `${base}?script=quit_question.txt`, ['ru-RU', 'ru']);
  const ruDump = await ru.dump('quit');
  const ruQuestion = ruDump.labels && ruDump.labels.quitPopup;
  check(ruQuestion && /[\u0400-\u04ff]/.test(ruQuestion.tQuestion || ''),
    `the quit question is in Russian (${ruQuestion && ruQuestion.tQuestion})`);
  await settle(ru, 1000);
  const missingFont = ru.lines.find((l) => l.includes('Fallback font'));
  check(!missingFont, `the page has its fallback font (${missingFont || 'no warning'})`);
  await ru.screenshot({ path: path.join(outDir, 'quit-ru.png') });
  await russian.close();
} catch (error) {
  problems.push(String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  services.kill('SIGTERM');
}
for (const p of problems) console.log(`problem: ${p}`);
console.log(`${problems.length === 0 ? 'browser test passed' : 'browser test FAILED'}`);
process.exit(problems.length === 0 ? 0 : 1);
