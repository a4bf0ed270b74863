// The browser page in headless Chromium, loaded from the local services as a player's browser
// loads it: the home scene comes up within the page's byte budget, in English, Japanese and
// Russian, filling a phone and as a strip on a desktop; a hidden page runs no frames; the sound
// waits for the first gesture; a pack bought through the sandbox's payment centre credits its
// coins; and the coins and a language chosen on the first visit are still there after the page
// is opened again (the store's IndexedDB folder).
// Any error of the page or on its console fails the test. Screenshots go to OUT_DIR.
//
// node browser_test.mjs SERVICES PAGE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServices } from './services.mjs';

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
  // A trap's stack says where in the game it came from (the page's functions by name).
  page.on('pageerror', (error) => {
    problems.push(`page error: ${error.message}`);
    console.log(`page error: ${error.stack || error.message}`);
  });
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
  // The state dump right now, asked of the page while it plays on its own (Module.tenfoldDump).
  let asked = 0;
  page.ask = async () => {
    const name = `now${++asked}`;
    if (!(await page.evaluate((n) => Module.tenfoldDump && Module.tenfoldDump(n), name)))
      throw new Error('the page gives no dump');
    return page.dump(name);
  };
  // The PNG of a `shot NAME` (a script's, or the page's own with `own`) from its console line.
  page.shot = async (name, own = false) => {
    if (own && !(await page.evaluate((n) => Module.tenfoldShot(n), name)))
      throw new Error(`the page took no screenshot ${name}`);
    const line = await page.lineStartingWith(`TENFOLD_SHOT ${name} `);
    return Buffer.from(line.slice(`TENFOLD_SHOT ${name} `.length), 'base64');
  };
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
    return { left: Math.round(box.left), top: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height),
      pixelWidth: canvas.width, pixelHeight: canvas.height };
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A screenshot's PNG as the browser decodes it: its size and how many colours a grid of
// samples over it holds (a blank or one-colour picture has one or two).
async function readPng(page, png) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    for (let y = 0; y < canvas.height; y += 7)
      for (let x = 0; x < canvas.width; x += 7) {
        const at = (y * canvas.width + x) * 4;
        colours.add((pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2]);
      }
    return { width: image.naturalWidth, height: image.naturalHeight, colours: colours.size };
  }, png.toString('base64'));
}

// Checks that PNG is a picture of the game's screen as DUMP gives its size, with content.
async function checkShot(page, png, dump, what) {
  const signature = png.subarray(0, 8).toString('hex') === '89504e470d0a1a0a';
  check(signature, `${what} is a PNG (${png.length} bytes)`);
  if (!signature) return;
  const seen = await readPng(page, png);
  check(seen.width === dump.screen.width && seen.height === dump.screen.height,
    `${what} is the screen's size (${seen.width}x${seen.height}, the screen ${dump.screen.width}x${dump.screen.height})`);
  check(seen.colours > 50, `${what} shows the game, not a blank colour (${seen.colours} colours sampled)`);
}

// The page's point (CSS pixels) under a point of the game's screen (its pixels).
async function pagePoint(page, dump, x, y) {
  const box = await canvasBox(page);
  return { x: box.left + (x * box.width) / dump.screen.width, y: box.top + (y * box.height) / dump.screen.height };
}

function centreOf(dump, name) {
  const r = dump.rects && dump.rects[name];
  if (!r) throw new Error(`no "${name}" to touch (the dump has ${Object.keys(dump.rects || {}).slice(0, 40).join(', ')})`);
  return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
}

// A finger's tap on NAME where the dump says it is.
async function touchTap(page, dump, name) {
  const c = centreOf(dump, name);
  const at = await pagePoint(page, dump, c.x, c.y);
  await page.touchscreen.touchStart(at.x, at.y);
  await sleep(80);
  await page.touchscreen.touchEnd();
}

// Asks the page for dumps until WANT(dump) holds; the last dump.
async function until(page, want, what, ms = 20000, every = 200) {
  const end = Date.now() + ms;
  for (;;) {
    const dump = await page.ask();
    if (want(dump)) return dump;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms / 1000} s (scene ${dump.scene})`);
    await sleep(every);
  }
}

// The board as the dump gives it: whether each cell [x][y] can take a square.
function freeCells(play) {
  const free = Array.from({ length: 10 }, () => Array(10).fill(false));
  for (const c of play.cells) if (c.x >= 0 && c.x < 10 && c.y >= 0 && c.y < 10) free[c.x][c.y] = !c.haveBlockCell && !c.isBlank;
  return free;
}

// The cells a shape's squares cover with its pattern's middle on [X, Y] (square [i, j] of the
// 5 x 5 pattern on cell [X + i - 2, Y + j - 2]), or null where it does not fit on FREE.
function cover(free, squares, X, Y) {
  const cells = squares.map(([i, j]) => [X + i - 2, Y + j - 2]);
  return cells.every(([x, y]) => x >= 0 && x < 10 && y >= 0 && y < 10 && free[x][y]) ? cells : null;
}

// FREE after the squares are put down and the full rows and columns clear: the new board, the
// lines cleared, and how packed the rest is (squares together in nearly full lines clear soon).
function place(free, cells) {
  const board = free.map((column) => [...column]);
  for (const [x, y] of cells) board[x][y] = false;
  const rows = [];
  const columns = [];
  for (let i = 0; i < 10; ++i) {
    if (board.every((column) => !column[i])) rows.push(i);
    if (board[i].every((f) => !f)) columns.push(i);
  }
  for (const y of rows) for (let x = 0; x < 10; ++x) board[x][y] = true;
  for (const x of columns) for (let y = 0; y < 10; ++y) board[x][y] = true;
  let packed = 0;
  for (let i = 0; i < 10; ++i) {
    let row = 0;
    let column = 0;
    for (let j = 0; j < 10; ++j) {
      row += board[j][i] ? 0 : 1;
      column += board[i][j] ? 0 : 1;
    }
    packed += row * row * row + column * column * column;
  }
  return { board, lines: rows.length + columns.length, packed };
}

// Every place a shown tray shape fits: [k, X, Y, the board after].
function movesOf(free, tray, skip = () => false) {
  const out = [];
  tray.forEach((shape, k) => {
    if (!shape.shown || !shape.squares || shape.squares.length === 0) return;
    for (let X = 0; X < 10; ++X)
      for (let Y = 0; Y < 10; ++Y) {
        if (skip(k, X, Y)) continue;
        const cells = cover(free, shape.squares, X, Y);
        if (cells) out.push({ k, X, Y, after: place(free, cells) });
      }
  });
  return out;
}

// The move a patient player makes, looking one shape ahead: the most lines cleared by this move
// and the best next one of the tray, then the most packed board left. The lines win points
// (10 for one, 30 for two at once) on top of the squares'.
function chooseMove(play, tried) {
  const free = freeCells(play);
  let best = null;
  for (const move of movesOf(free, play.tray, (k, X, Y) => tried.has(`${k}:${X}:${Y}`))) {
    const rest = play.tray.map((shape, k) => (k === move.k ? { ...shape, shown: false } : shape));
    let next = { lines: 0, packed: move.after.packed };
    for (const second of movesOf(move.after.board, rest))
      if (second.after.lines * 1000 + second.after.packed > next.lines * 1000 + next.packed) next = second.after;
    const value = (move.after.lines * 2 + next.lines) * 100000 + move.after.packed * 10 + next.packed;
    if (!best || value > best.value) best = { k: move.k, X: move.X, Y: move.Y, value, lines: move.after.lines };
  }
  return best;
}

// Drags tray shape K with a finger so that its pattern's middle comes to rest on cell [X, Y]:
// the finger goes down on the shape, waits for the pick-up, and slides to three cells below the
// cell (the copy rides above the finger), where it lifts.
async function touchDrag(page, dump, k, X, Y) {
  const from = centreOf(dump, `startBlock${k}`);
  const cell = centreOf(dump, `Gird_X${X}_Y${Y}`);
  const pitch = centreOf(dump, 'Gird_X0_Y1').y - centreOf(dump, 'Gird_X0_Y0').y;
  const to = { x: cell.x, y: cell.y + 3 * pitch };
  const start = await pagePoint(page, dump, from.x, from.y);
  const end = await pagePoint(page, dump, to.x, to.y);
  await page.touchscreen.touchStart(start.x, start.y);
  await sleep(150);
  const steps = 6;
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(start.x + ((end.x - start.x) * i) / steps, start.y + ((end.y - start.y) * i) / steps);
    await sleep(25);
  }
  await sleep(100);
  await page.touchscreen.touchEnd();
}

async function settle(page, ms) {
  await page.lineStartingWith('TENFOLD_SCRIPT_END');
  await new Promise((r) => setTimeout(r, ms));
}

const { services, address } = startServices(servicesBin, ['--play', pageDir, '--play', scriptsDir,
  '--exit-after', '300', '--log', path.join(outDir, 'services.log')]);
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
  const home = await openPage(english, `${base}?script=home_shot.txt`, ['en-US', 'en']);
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
  const homeShot = await home.shot('home.png');
  await checkShot(home, homeShot, homeDump, 'the script\'s screenshot of home');
  fs.writeFileSync(path.join(outDir, 'home-shot.png'), homeShot);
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

  // A player on a phone: Play and level 1 tapped with a finger, the level won by dragging tray
  // shapes with touches, the win popup's way back to the map, and then the page opened again
  // still holding the level's stars and the coins. This visitor is a person to the page (no
  // automation flag), so the page's own screenshot also comes as a download.
  const player = await browser.createBrowserContext();
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: outDir, browserContextId: player.id, eventsEnabled: true });
  const touchPhone = { width: 540, height: 960, isMobile: true, hasTouch: true };
  const asPerson = async (page) => page.evaluateOnNewDocument(() =>
    Object.defineProperty(navigator, 'webdriver', { get: () => false }));
  const playerPage = async (url) => {
    const page = await openPage(player, 'about:blank', ['en-US', 'en'], touchPhone);
    await asPerson(page);
    await page.goto(url, { waitUntil: 'load' });
    return page;
  };
  const phone1 = await playerPage(`${base}?seed=3`);
  await phone1.lineStartingWith('TENFOLD_SCENE scn_home');
  let now = await until(phone1, (d) => d.scene === 'scn_home' && d.rects && d.rects.bPlay, 'the home scene with its Play button');
  await sleep(800);
  await touchTap(phone1, await phone1.ask(), 'bPlay');
  now = await until(phone1, (d) => d.scene === 'scn_selectLevel' && d.rects.Level_1, 'the map after a touch on Play');
  // The map settles (its camera comes to the level to play) before the finger goes to level 1.
  let last = '';
  now = await until(phone1, (d) => {
    const at = JSON.stringify(d.rects.Level_1);
    const still = at === last;
    last = at;
    return still;
  }, 'the map at rest');
  const livesBefore = now.save.heart;
  // On a loaded machine two equal looks may both come before the map's camera sets off, so the
  // touch can land on a level still moving away: a player then touches it again where it is now.
  // A touch that did open the level is never repeated once the map has gone.
  const openedLevel = (d) => d.scene === 'scn_play' && d.play && d.play.popups.target && d.rects.targetPopup;
  for (let touch = 1; ; ++touch) {
    await touchTap(phone1, now, 'Level_1');
    try {
      now = await until(phone1, openedLevel,
        'level 1 with its goal after a touch on the level', touch < 3 ? 6000 : 20000);
      break;
    } catch (e) {
      now = await phone1.ask();
      if (touch >= 3 || now.scene !== 'scn_selectLevel' || !now.rects.Level_1) throw e;
      console.log(`the map's level 1 touched again (${JSON.stringify(now.rects.Level_1)})`);
    }
  }
  check(now.currentLevel === 1, `a touch on the map's level 1 opens it (level ${now.currentLevel})`);
  await sleep(500);
  await touchTap(phone1, now, 'targetPopup');
  // The first visit's tutorial text comes up over the board once the goal is closed; the
  // finger's first touch on a shape closes it and plays on.
  now = await until(phone1, (d) => d.play && d.play.popups.tutorial, 'the tutorial of level 1', 8000);
  check(/score|Fill/i.test(JSON.stringify(now.labels.tutorialPopup || {})),
    `level 1 teaches how to score (${JSON.stringify(now.labels.tutorialPopup)})`);
  const tutorialShot = await phone1.shot('tutorial.png', true);
  await checkShot(phone1, tutorialShot, now, 'the page\'s own screenshot of the tutorial');
  const downloaded = path.join(outDir, 'tutorial.png');
  for (let i = 0; i < 40 && !fs.existsSync(downloaded); ++i) await sleep(100);
  check(fs.existsSync(downloaded) && fs.readFileSync(downloaded).equals(tutorialShot),
    'a person at the page gets the screenshot as a download, the same PNG as the console line');
  const played = Date.now();
  let moves = 0;
  let misses = 0;
  let lines = 0;
  let tried = new Set();
  let tutorialClosed = null;
  while (!now.play.isWin && !now.play.popups.win && !now.play.isFailed) {
    const move = chooseMove(now.play, tried);
    if (!move) throw new Error(`no move fits the board (after ${moves} moves)`);
    const before = now.play.moveCount;
    await touchDrag(phone1, now, move.k, move.X, move.Y);
    now = await until(phone1, (d) => !d.play || d.play.isWin || d.play.moveCount !== before ||
      d.play.tray[move.k].shown, 'the shape placed or back in the tray', 5000, 100);
    if (!now.play) break;
    if (now.play.moveCount === before && !now.play.isWin) {
      // Not placed (it came back to the tray): another cell, and no endless retries.
      tried.add(`${move.k}:${move.X}:${move.Y}`);
      if (++misses > 6) throw new Error('the shapes dragged by touch do not land on the board');
      continue;
    }
    ++moves;
    lines += move.lines;
    tried = new Set();
    if (tutorialClosed === null) tutorialClosed = !now.play.popups.tutorial;
    // The lines clear and a new tray comes before the next move is chosen: the board and the
    // tray at rest over two looks.
    let seen = '';
    now = await until(phone1, (d) => {
      const state = d.play ? JSON.stringify([d.play.cells.map((c) => c.haveBlockCell), d.play.tray.map((t) => t.shown)]) : '';
      const still = state === seen;
      seen = state;
      return still || !d.play || d.play.isWin;
    }, 'the board at rest after a move', 5000, 150);
  }
  console.log(`level 1 played by touch: ${moves} moves in ${((Date.now() - played) / 1000).toFixed(1)} s, ` +
    `${misses} drops that missed, ${lines} lines cleared, score ${now.play && now.play.score}`);
  check(tutorialClosed === true, 'the first move by touch closes the tutorial');
  check(now.play && now.play.isWin && !now.play.isFailed, `level 1 is won by touch (score ${now.play && now.play.score})`);
  now = await until(phone1, (d) => d.play && d.play.popups.win && d.rects.bMenu, 'the win popup with its map button', 30000);
  check(now.labels.winPopup !== undefined, `the win popup shows (${JSON.stringify(now.labels.winPopup)})`);
  await checkShot(phone1, await phone1.shot('win.png', true), now, 'the screenshot of the win popup');
  await phone1.screenshot({ path: path.join(outDir, 'win-phone.png') });
  const coinsWon = now.save.coin;
  await touchTap(phone1, now, 'bMenu');
  now = await until(phone1, (d) => d.scene === 'scn_selectLevel', 'the map after the win popup\'s map button');
  check(now.save.stagesList[1].stars >= 1, `level 1 has its stars (${now.save.stagesList[1].stars})`);
  check(now.audio && now.audio.musicPlaying,
    'the theme plays (its clips are made on a worker that comes up after the first frames)');
  check(now.save.levelMax >= 2 && now.save.heart === livesBefore,
    `level 2 is open and the life came back (levelMax ${now.save.levelMax}, lives ${now.save.heart} of ${livesBefore})`);
  await sleep(1000);
  await phone1.screenshot({ path: path.join(outDir, 'map-after-win.png') });
  await phone1.close();
  const phone2 = await playerPage(base);
  await phone2.lineStartingWith('TENFOLD_SCENE scn_home');
  now = await phone2.ask();
  check(now.save.stagesList[1].stars >= 1 && now.save.coin === coinsWon && coinsWon > 0,
    `the page opened again keeps level 1's stars and the coins (stars ${now.save.stagesList[1].stars}, coins ${now.save.coin} of ${coinsWon})`);
  await phone2.close();
  await player.close();
} catch (error) {
  problems.push(String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  services.kill('SIGTERM');
}
for (const p of problems) console.log(`problem: ${p}`);
console.log(`${problems.length === 0 ? 'browser test passed' : 'browser test FAILED'}`);
process.exit(problems.length === 0 ? 0 : 1);
