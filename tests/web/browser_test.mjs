// The browser page in headless Chromium, loaded from the local services as a player's browser
// loads it: the home scene comes up, in English and in Japanese; a pack bought through the
// sandbox's payment centre credits its coins; and the coins and a language chosen on the first
// visit are still there after the page is opened again (the store's IndexedDB folder).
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
// browser's language settings.
async function openPage(context, url, languages) {
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960 });
  if (languages) {
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
  }
  const lines = [];
  const waiters = [];
  let bytes = 0;
  page.on('response', async (response) => {
    try { bytes += (await response.buffer()).length; } catch { /* a redirect has no body */ }
  });
  page.on('console', (message) => {
    const text = message.text();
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
  page.bytesSoFar = () => bytes;
  page.secondsSoFar = () => (Date.now() - started) / 1000;
  await page.goto(url, { waitUntil: 'load' });
  return page;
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
  const homeDump = await home.dump('home');
  console.log(`home after ${home.secondsSoFar().toFixed(1)} s, ${home.bytesSoFar()} bytes loaded`);
  check(homeDump.scene === 'scn_home', `the home scene shows (${homeDump.scene})`);
  check((await home.lineStartingWith('TENFOLD_SCRIPT_END')) === 'TENFOLD_SCRIPT_END ok',
    'the home script ran to its end');
  await settle(home, 1500);
  await home.screenshot({ path: path.join(outDir, 'home-en.png') });
  await home.close();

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
} catch (error) {
  problems.push(String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  services.kill('SIGTERM');
}
for (const p of problems) console.log(`problem: ${p}`);
console.log(`${problems.length === 0 ? 'browser test passed' : 'browser test FAILED'}`);
process.exit(problems.length === 0 ? 0 : 1);
