// Payments in the browser page, in headless Chromium against the local services with their pay
// pages: a pack bought by a tap on the payment page in a frame over the game (the page is of
// the game's own origin), the same through a window of its own (the game's page on another
// origin of this machine, the browser's pop-up blocker on, the window opened from the game's
// button), a tab reloaded in the middle of each kind of purchase and the order credited once,
// and a card paid through the game's card panel whose number and security code are nowhere in
// the browser's storage or on its console. Any error of a page or on its console fails.
// Screenshots go to OUT_DIR.
//
// node payment_test.mjs SERVICES PAGE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServices } from './services.mjs';

const [servicesBin, pageDir, outDir] = process.argv.slice(2);
const scriptsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'scripts');
const chromium = process.env.TENFOLD_CHROMIUM || '/usr/bin/chromium';
const kTimeoutMs = 30000;
const kPhone = { width: 540, height: 960, hasTouch: true, isMobile: true };
const kCard = { number: '4000056655665556', cvc: '9173' };
const kPaid = 3;
fs.mkdirSync(outDir, { recursive: true });

const problems = [];
const started = Date.now();
function check(ok, what) {
  if (!ok) problems.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${((Date.now() - started) / 1000).toFixed(1).padStart(5)} s ${what}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every console line of every page the test opens, for the card check at the end.
const allLines = [];

// Watches PAGE's console and errors; `lineStartingWith` and `dump` wait for the game's lines.
function watch(page, name) {
  const lines = [];
  const waiters = [];
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') problems.push(`console error (${name}): ${text}`);
    lines.push(text);
    allLines.push(text);
    for (const w of [...waiters]) if (w.match(text)) waiters.splice(waiters.indexOf(w), 1);
  });
  // A trap's stack says where in the game it came from (the page's functions by name).
  page.on('pageerror', (error) => {
    problems.push(`page error (${name}): ${error.message}`);
    console.log(`page error (${name}): ${error.stack || error.message}`);
  });
  page.lineMatching = (test, what) => new Promise((resolve, reject) => {
    const seen = lines.find(test);
    if (seen) return resolve(seen);
    const timer = setTimeout(() => reject(new Error(`no ${what} on ${name}'s console`)), kTimeoutMs);
    waiters.push({ match: (l) => test(l) && (clearTimeout(timer), resolve(l), true) });
  });
  page.dump = async (dumpName) => {
    const prefix = `TENFOLD_DUMP ${dumpName} `;
    const line = await page.lineMatching((l) => l.startsWith(prefix), prefix);
    return JSON.parse(line.slice(prefix.length));
  };
  page.scriptEnd = () => page.lineMatching((l) => l.startsWith('TENFOLD_SCRIPT_END'), 'script end');
  page.lines = lines;
  return page;
}

async function openGame(context, url, name, beforeLoad) {
  const page = watch(await context.newPage(), name);
  await page.setViewport(kPhone);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The state after the page is opened afresh in CONTEXT and has asked after its open orders.
async function settled(context, origin, name) {
  const page = await openGame(context, `${origin}/play/?script=settle.txt`, name);
  const dump = await page.dump('settled');
  await page.close();
  return dump;
}

async function orders(origin) {
  return (await (await fetch(`${origin}/control/orders`)).json()).paycentre;
}

async function waitForOrder(origin, orderNo, state) {
  const until = Date.now() + kTimeoutMs;
  for (;;) {
    const order = (await orders(origin)).find((o) => o.order_no === orderNo);
    if (order && order.state === state) return order;
    if (Date.now() > until) throw new Error(`order ${orderNo} never reached state ${state}: ${JSON.stringify(order)}`);
    await sleep(200);
  }
}

// The page's element over the canvas (a frame or the window's panel) and where it sits.
async function pageElement(page) {
  return page.evaluate(() => {
    const element = document.querySelector('[id^="tenfold-web-page-"]');
    if (!element) return null;
    const box = element.getBoundingClientRect();
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    return { tag: element.tagName, shown: getComputedStyle(element).display !== 'none',
      inside: box.left >= canvas.left && box.top >= canvas.top && box.right <= canvas.right + 1 && box.bottom <= canvas.bottom + 1,
      area: box.width * box.height, text: element.innerText || '' };
  });
}

async function waitForPageGone(page) {
  await page.waitForFunction(() => {
    const element = document.querySelector('[id^="tenfold-web-page-"]');
    return !element || getComputedStyle(element).display === 'none';
  }, { timeout: kTimeoutMs });
}

function orderOf(dump) {
  const url = (dump.shop && dump.shop.web && dump.shop.web.url) || '';
  return /\/sandbox\/paycentre\/(PC\d+)/.exec(url)?.[1];
}

// Everything the page's origin keeps in the browser, as text: both web storages and every
// IndexedDB database's records (the store's files among them, their bytes as Latin-1).
async function browserStorage(page) {
  return page.evaluate(async () => {
    const parts = [];
    for (const storage of [localStorage, sessionStorage])
      for (let i = 0; i < storage.length; ++i) parts.push(storage.key(i), storage.getItem(storage.key(i)));
    const text = (value) => {
      if (value instanceof ArrayBuffer) value = new Uint8Array(value);
      if (ArrayBuffer.isView(value)) {
        const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        let out = '';
        for (let i = 0; i < bytes.length; i += 4096) out += String.fromCharCode(...bytes.subarray(i, i + 4096));
        return out;
      }
      if (value && typeof value === 'object') return Object.entries(value).map(([k, v]) => `${k}=${text(v)}`).join('\n');
      return String(value);
    };
    let files = 0;
    for (const info of await indexedDB.databases()) {
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open(info.name);
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      for (const store of db.objectStoreNames) {
        const values = await new Promise((resolve, reject) => {
          const request = db.transaction(store, 'readonly').objectStore(store).getAll();
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        files += values.length;
        for (const v of values) parts.push(text(v));
      }
      db.close();
    }
    return { text: parts.join('\n'), files };
  });
}

const { services, address } = startServices(servicesBin, ['--paypal-page', '--play', pageDir, '--play', scriptsDir,
  '--exit-after', '200', '--log', path.join(outDir, 'services.log')]);
let browser;
try {
  const base = (await address).replace(/\/play\/?$/, '');
  const port = new URL(base).port;
  // The same services under another name of this machine: another origin for the browser.
  const otherOrigin = `http://localhost:${port}`;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // The browser's pop-up blocker stays on, as a player's browser has it.
    ignoreDefaultArgs: ['--disable-popup-blocking'],
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'],
  });

  // The frame: the payment page is of the game's origin; the payer taps Pay on it.
  const own = await browser.createBrowserContext();
  const framed = await openGame(own, `${base}/play/?script=pay_page.txt`, 'frame');
  const opened = await framed.dump('page');
  const firstOrder = orderOf(opened);
  check(opened.shop.web.shown && firstOrder, `the payment page is up (${opened.shop.web.url})`);
  await framed.scriptEnd();
  await framed.waitForSelector('iframe[id^="tenfold-web-page-"]', { timeout: kTimeoutMs });
  const frameHandle = await framed.$('iframe[id^="tenfold-web-page-"]');
  const frame = await frameHandle.contentFrame();
  const pay = await frame.waitForSelector('#pay', { timeout: kTimeoutMs });
  await sleep(500);
  const framePlace = await pageElement(framed);
  check(framePlace && framePlace.tag === 'IFRAME' && framePlace.shown && framePlace.inside && framePlace.area > 100000,
    `the page is a frame over the game's page rectangle (${JSON.stringify(framePlace)})`);
  await framed.screenshot({ path: path.join(outDir, 'frame-page.png') });
  await pay.tap();
  await waitForPageGone(framed);
  await waitForOrder(base, firstOrder, kPaid);
  await sleep(1000);
  await framed.screenshot({ path: path.join(outDir, 'frame-paid.png') });
  const endedFrame = framed.lines.find((l) => /Page(Started|Finished): \S*\/sandbox\/paycentre\/end/.test(l));
  check(Boolean(endedFrame), `the game saw the frame reach the end page (${endedFrame})`);
  await framed.close();
  const afterFrame = await settled(own, base, 'frame again');
  check(afterFrame.save.coin === 500, `the frame's purchase credited 500 coins (${afterFrame.save.coin})`);

  // The tab goes in the middle of a purchase: the payer paid, the game never heard it.
  const killed = await openGame(own, `${base}/play/?script=pay_page.txt`, 'reloaded');
  const midOrder = orderOf(await killed.dump('page'));
  await killed.scriptEnd();
  await killed.waitForSelector('iframe[id^="tenfold-web-page-"]', { timeout: kTimeoutMs });
  const paid = await fetch(`${base}/sandbox/paycentre/${midOrder}/pay`, { method: 'POST', redirect: 'manual' });
  check(paid.status === 303, `the second order is paid behind the game's back (${midOrder}: ${paid.status})`);
  await killed.goto(`${base}/play/?script=settle.txt`, { waitUntil: 'load' });
  const resumed = await killed.dump('settled');
  const book = (resumed.shop && resumed.shop.orders) || [];
  check(resumed.save.coin === 1000, `the reloaded page resumed the order and credited it (${resumed.save.coin})`);
  check(book.length === 2 && book.every((o) => o.state === 'paid'), `both orders are paid in the book (${JSON.stringify(book)})`);
  await killed.close();
  const once = await settled(own, base, 'frame once');
  check(once.save.coin === 1000, `and credited once only (${once.save.coin})`);

  // The window: the game's page on another origin than the payment page's. The player's touch
  // on PayPal still counts for the browser when the launch's answer comes, so the window opens
  // at once, blocker or not.
  const other = await browser.createBrowserContext();
  const windowed = await openGame(other, `${otherOrigin}/play/?script=to_deposit.txt`, 'window');
  const deposit = await windowed.dump('deposit');
  check(deposit.shop.deposit.shown, 'the payment panel is up');
  await windowed.scriptEnd();
  await sleep(300);
  const popupTarget = browser.waitForTarget((t) => t.url().includes('/sandbox/paycentre/PC'), { timeout: kTimeoutMs });
  // PayPal's button on the payment panel of a 540x960 screen.
  await windowed.touchscreen.tap(270, 512);
  const popup = watch(await (await popupTarget).page(), 'payment window');
  const popupUrl = new URL(popup.url());
  const windowOrder = /\/sandbox\/paycentre\/(PC\d+)/.exec(popupUrl.pathname)[1];
  const back = popupUrl.searchParams.get('return_url') || '';
  check(back.startsWith(`${otherOrigin}/play/pay_return.html?ticket=`),
    `the window opened at the player's tap, naming the return page on the game's origin (${back})`);
  await popup.waitForSelector('#pay', { timeout: kTimeoutMs });
  await windowed.waitForSelector('div[id^="tenfold-web-page-"] button', { visible: true, timeout: kTimeoutMs });
  const windowOpen = await pageElement(windowed);
  check(windowOpen.inside && /open in a window of its own/.test(windowOpen.text), `the panel says the window is open (${windowOpen.text})`);
  await windowed.screenshot({ path: path.join(outDir, 'window-open.png') });
  await popup.screenshot({ path: path.join(outDir, 'window-pay-page.png') });
  const returned = popup.waitForNavigation({ timeout: kTimeoutMs });
  await popup.click('#pay');
  await returned;
  check(popup.url().startsWith(`${otherOrigin}/play/pay_return.html`), `the window came back to the return page (${popup.url()})`);
  await popup.screenshot({ path: path.join(outDir, 'window-returned.png') }).catch(() => {});
  await waitForPageGone(windowed);
  await waitForOrder(base, windowOrder, kPaid);
  await sleep(1000);
  await windowed.screenshot({ path: path.join(outDir, 'window-paid.png') });
  await windowed.close();
  const afterWindow = await settled(other, otherOrigin, 'window again');
  check(afterWindow.save.coin === 500, `the window's purchase credited 500 coins (${afterWindow.save.coin})`);

  // The tab reloaded while the window is open: the window's return reaches the new page, which
  // asks after its open orders then and there. The script's tap is no gesture of the browser's,
  // so the blocker keeps this window shut and the game's panel says so and offers a button.
  const before = await openGame(other, `${otherOrigin}/play/?script=pay_page.txt`, 'window reloaded');
  const strayOrder = orderOf(await before.dump('page'));
  await before.scriptEnd();
  await before.waitForSelector('div[id^="tenfold-web-page-"] button', { visible: true, timeout: kTimeoutMs });
  const blocked = await pageElement(before);
  check(blocked.tag === 'DIV' && blocked.inside && /kept the payment window/.test(blocked.text),
    `a blocked window is said, with a button (${JSON.stringify(blocked)})`);
  await before.screenshot({ path: path.join(outDir, 'window-blocked.png') });
  const strayTarget = browser.waitForTarget((t) => t.url().includes(`/sandbox/paycentre/${strayOrder}`), { timeout: kTimeoutMs });
  await (await before.$('div[id^="tenfold-web-page-"] button')).tap();
  const strayPopup = watch(await (await strayTarget).page(), 'payment window 2');
  await strayPopup.waitForSelector('#pay', { timeout: kTimeoutMs });
  await before.goto(`${otherOrigin}/play/?script=settle.txt`, { waitUntil: 'load' });
  const fresh = await before.dump('settled');
  check(fresh.save.coin === 500, `the reloaded page has not credited the unpaid order (${fresh.save.coin})`);
  await before.scriptEnd();
  await strayPopup.click('#pay');
  await before.lineMatching((l) => l.includes('A payment window of an earlier visit came back'), 'the stray return');
  await waitForOrder(base, strayOrder, kPaid);
  await sleep(1500);
  await before.close();
  const afterStray = await settled(other, otherOrigin, 'window once');
  check(afterStray.save.coin === 1000, `the reloaded page credited the window's order once (${afterStray.save.coin})`);
  const strayBook = (afterStray.shop && afterStray.shop.orders) || [];
  check(strayBook.length === 2 && strayBook.every((o) => o.state === 'paid'), `both window orders are paid (${JSON.stringify(strayBook)})`);
  await other.close();

  // The card, in the first player's browser: typed into the game's card panel, the centre's
  // page in the frame with its helper script, Pay tapped there.
  await fetch(`${base}/control/next`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path: 'v1/payments/credit_card', outcome: 'webview' }) });
  // The card's launch is held as it leaves the page, and the browser's storage read then: the
  // order it launches must be in IndexedDB already (a card may be charged at its launch), also
  // where the storage is slow to write.
  let launch = null;
  const card = await openGame(own, `${base}/play/?script=card_page.txt`, 'card', async (page) => {
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      if (!request.url().includes('/api/v1/payments/credit_card')) return request.continue();
      const appOrderId = new URLSearchParams(request.postData() || '').get('app_order_id') || '';
      const stored = await browserStorage(page);
      launch = { appOrderId, kept: appOrderId !== '' && stored.text.includes(appOrderId) };
      request.continue();
    });
  });
  // A slow storage: each write to IndexedDB starts a second and a half late.
  await card.evaluate(() => {
    const write = FS.syncfs;
    FS.syncfs = function (populate, done) {
      if (populate) return write.call(FS, populate, done);
      setTimeout(() => write.call(FS, populate, done), 1500);
    };
  });
  const typed = await card.dump('typed');
  check(typed.shop.card.confirmEnabled, `the card panel takes the details (${JSON.stringify(typed.shop.card.fields)})`);
  const cardPage = await card.dump('page');
  const cardOrder = orderOf(cardPage);
  check(cardPage.shop.web.shown && cardOrder, `the card's page is up (${cardPage.shop.web.url})`);
  check(launch && launch.kept, `the card's order was in the browser's storage before its launch left (${JSON.stringify(launch)})`);
  await card.scriptEnd();
  await card.waitForSelector('iframe[id^="tenfold-web-page-"]', { timeout: kTimeoutMs });
  const cardFrame = await (await card.$('iframe[id^="tenfold-web-page-"]')).contentFrame();
  const cardPay = await cardFrame.waitForSelector('#pay', { timeout: kTimeoutMs });
  await cardFrame.waitForFunction(() => typeof window.all === 'function', { timeout: kTimeoutMs });
  check(true, 'the centre\'s helper script runs in the frame');
  await card.screenshot({ path: path.join(outDir, 'card-page.png') });
  await cardPay.tap();
  await waitForPageGone(card);
  await waitForOrder(base, cardOrder, kPaid);
  await sleep(1000);
  const kept = await browserStorage(card);
  await card.close();
  const afterCard = await settled(own, base, 'card again');
  check(afterCard.save.coin === 1500, `the card's purchase credited 500 coins more (${afterCard.save.coin})`);
  check(kept.files > 0, `the store's files are in IndexedDB (${kept.files} records)`);
  const spaced = kCard.number.replace(/(\d{4})(?=\d)/g, '$1 ');
  for (const form of [kCard.number, spaced, kCard.number.slice(-8)])
    check(!kept.text.includes(form), `no card number (${form}) in the browser's storage`);
  // The security code is four digits that a stored number could hold by chance: it counts
  // where it stands as a value.
  check(!new RegExp(`cvc\\W{0,6}${kCard.cvc}`, 'i').test(kept.text), 'no security code in the browser\'s storage');
  const console_ = allLines.join('\n');
  for (const form of [kCard.number, spaced, kCard.number.slice(-8)])
    check(!console_.includes(form), `no card number (${form}) on the console`);
  check(!new RegExp(`\\b${kCard.cvc}\\b`).test(console_), 'no security code on the console');
  await own.close();
} catch (error) {
  problems.push(String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  services.kill('SIGTERM');
}
for (const p of problems) console.log(`problem: ${p}`);
console.log(`${problems.length === 0 ? 'payment test passed' : 'payment test FAILED'}`);
process.exit(problems.length === 0 ? 0 : 1);
