// The browser page's budgets, measured in one run in headless Chromium with software WebGL,
// the page served by the local services as a player's browser loads it:
//   - the first frame: the game's page against the bare SDL page built the same way
//     (baseline.html), in paired rounds that alternate which page goes first, each page in a
//     fresh browser context (an empty cache, as a first visit); the ratio is each pair's, the
//     figure their median. Twice: the game's first frame (the loading screen's curtain, a plain
//     clear like the bare page's) and its first frame with content (the first that draws a
//     picture: the loading screen's backdrop, through the curtain as it fades), each against the
//     bare page's first frame;
//   - the WebAssembly as it goes gzipped, and everything the game's page loads before the home
//     scene over the wire (compressed, with the headers), median of the rounds;
//   - the play scene's busiest second: level 1 with shapes dragged onto the board by the driver
//     script, a frame per animation frame; the frame times are the page's animation-frame
//     deltas, the figure the median of the 1-second window whose median is the highest (beside
//     it, how long each frame's main-thread work took in that second).
// Each figure is printed with its goal and PASS or OVER. A measurement, not a gate: the exit
// status says only whether the measurements ran.
//
// node bench.mjs SERVICES PAGE_DIR [ROUNDS]   (ROUNDS pairs, default 5)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServices } from './services.mjs';

const [servicesBin, pageDir, roundsArg] = process.argv.slice(2);
const rounds = Math.max(1, Number(roundsArg || process.env.TENFOLD_WEB_BENCH_ROUNDS || 5));
const scriptsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'scripts');
const chromium = process.env.TENFOLD_CHROMIUM || '/usr/bin/chromium';
const kTimeoutMs = 90000;
const kFirstFrameRatio = 1.5;
const kWasmGzipBytes = 3 * 1000 * 1000;
const kBeforeHomeBytes = 6 * 1000 * 1000;
const kFrameMs = 16.7;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return NaN;
  const m = Math.floor(v.length / 2);
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const verdict = (ok) => (ok ? 'PASS' : 'OVER');

// Opens URL in a fresh context; the page records its animation frames and the time of each
// console line (performance.now(), the clock both pages' first-frame lines are on).
async function openPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960 });
  await page.evaluateOnNewDocument(() => {
    window.benchFrames = [];
    window.benchLines = [];
    const log = console.log;
    console.log = function (...args) {
      window.benchLines.push([performance.now(), String(args[0])]);
      return log.apply(this, args);
    };
    // Each animation frame's time, and how long its main-thread work (the game's turn, which
    // runs after this callback, and the drawing) kept the next task waiting.
    window.benchWork = [];
    const channel = new MessageChannel();
    let began = 0;
    channel.port1.onmessage = () => window.benchWork.push([began, performance.now() - began]);
    const tick = (t) => {
      window.benchFrames.push(t);
      began = performance.now();
      channel.port2.postMessage(0);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const lines = [];
  const waiters = [];
  const errors = [];
  let wire = 0;
  const wireByFile = new Map();
  const urls = new Map();
  const network = await page.createCDPSession();
  await network.send('Network.enable');
  network.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  network.on('Network.loadingFinished', (e) => {
    wire += e.encodedDataLength;
    const file = path.basename(new URL(urls.get(e.requestId) || 'about:blank').pathname);
    wireByFile.set(file, (wireByFile.get(file) || 0) + e.encodedDataLength);
  });
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') errors.push(text);
    lines.push({ text, wire });
    for (const w of [...waiters]) if (w.match(lines[lines.length - 1])) waiters.splice(waiters.indexOf(w), 1);
  });
  page.on('pageerror', (error) => errors.push(error.message));
  // The first console line that starts with PREFIX, with the wire bytes when it came.
  page.line = (prefix) => new Promise((resolve, reject) => {
    const seen = lines.find((l) => l.text.startsWith(prefix));
    if (seen) return resolve(seen);
    const timer = setTimeout(() => reject(new Error(`no "${prefix}" on ${url} (${errors.join('; ')})`)), kTimeoutMs);
    waiters.push({ match: (l) => l.text.startsWith(prefix) && (clearTimeout(timer), resolve(l), true) });
  });
  page.wireByFile = wireByFile;
  page.done = () => context.close();
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

async function firstFrame(browser, url, withContent) {
  const page = await openPage(browser, url);
  const line = await page.line('TENFOLD_FIRST_FRAME ');
  const content = withContent ? await page.line('TENFOLD_FIRST_CONTENT ') : null;
  return { page, ms: Number(line.text.split(' ')[1]), content: content && Number(content.text.split(' ')[1]) };
}

const { services, address } = startServices(servicesBin, ['--play', pageDir, '--play', scriptsDir,
  '--exit-after', '900'], 'ignore');
let browser;
let status = 0;
try {
  const game = await address;
  const baseline = new URL('baseline.html', game).href;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'],
  });

  // A warm-up pair (the machine's file cache, the browser's first start of its GPU process),
  // not counted; then the pairs, alternating which page goes first.
  const pairs = [];
  const homeWire = [];
  let wasmWire = 0;
  for (let round = -1; round < rounds; ++round) {
    const gameFirst = round % 2 === 0;
    const measured = {};
    for (const which of gameFirst ? ['game', 'baseline'] : ['baseline', 'game']) {
      const { page, ms, content } = await firstFrame(browser, which === 'game' ? game : baseline, which === 'game');
      measured[which] = ms;
      if (which === 'game') {
        measured.content = content;
        const home = await page.line('TENFOLD_SCENE scn_home');
        if (round >= 0) homeWire.push(home.wire);
        wasmWire = page.wireByFile.get('tenfold.wasm') || wasmWire;
      }
      await page.done();
    }
    if (round >= 0) pairs.push(measured);
  }
  const ratios = pairs.map((p) => p.game / p.baseline);
  const ratio = median(ratios);
  const contentRatios = pairs.map((p) => p.content / p.baseline);
  const contentRatio = median(contentRatios);
  console.log(`first frame ms, ${rounds} pairs (game first in the even ones):`);
  console.log(`  game:          ${pairs.map((p) => p.game.toFixed(0)).join(' ')}`);
  console.log(`  game, content: ${pairs.map((p) => p.content.toFixed(0)).join(' ')}`);
  console.log(`  baseline:      ${pairs.map((p) => p.baseline.toFixed(0)).join(' ')}`);
  console.log(`  ratios:        ${ratios.map((r) => r.toFixed(2)).join(' ')}`);
  console.log(`  content:       ${contentRatios.map((r) => r.toFixed(2)).join(' ')}`);

  // The play scene, on the driver script's frames.
  const play = await openPage(browser, `${game}?script=play_busiest.txt&seed=1`);
  const end = await play.line('TENFOLD_SCRIPT_END');
  if (end.text !== 'TENFOLD_SCRIPT_END ok') throw new Error(`the play script failed: ${end.text}`);
  const { frames, work, marks } = await play.evaluate(() => ({
    frames: window.benchFrames,
    work: window.benchWork,
    marks: window.benchLines.filter(([, t]) => t.startsWith('TENFOLD_SCENE scn_play') ||
      t.startsWith('TENFOLD_SCRIPT_END')).map(([at]) => at),
  }));
  await play.done();
  const [from, to] = [marks[0], marks[marks.length - 1]];
  const shown = frames.filter((t) => t >= from && t <= to);
  const deltas = shown.slice(1).map((t, i) => ({ at: shown[i], ms: t - shown[i] }));
  // The busiest second: the window whose median frame is the longest, and of those the one
  // with the most main-thread work (on a display that keeps up, every median is one refresh).
  const workIn = (at) => work.filter(([w]) => w >= at && w < at + 1000).map(([, ms]) => ms);
  let busiest = { median: -1, load: -1, at: 0, count: 0, work: [] };
  for (let i = 0; i < deltas.length && deltas[i].at + 1000 <= to; ++i) {
    const at = deltas[i].at;
    const window = deltas.filter((d) => d.at >= at && d.at < at + 1000);
    const m = median(window.map((d) => d.ms));
    const w = workIn(at);
    const load = w.reduce((a, b) => a + b, 0);
    if (m > busiest.median || (m === busiest.median && load > busiest.load))
      busiest = { median: m, load, at: at - from, count: window.length, work: w };
  }
  const busiestWork = busiest.work;
  console.log(`play scene: ${deltas.length} frames over ${((to - from) / 1000).toFixed(1)} s, ` +
    `median ${median(deltas.map((d) => d.ms)).toFixed(1)} ms, slowest ${Math.max(...deltas.map((d) => d.ms)).toFixed(1)} ms; ` +
    `the busiest second starts ${(busiest.at / 1000).toFixed(1)} s in (${busiest.count} frames); ` +
    `its main-thread work per frame: median ${median(busiestWork).toFixed(1)} ms, slowest ${Math.max(...busiestWork).toFixed(1)} ms`);

  const wasmGzip = fs.statSync(path.join(pageDir, 'tenfold.wasm.gz')).size;
  const beforeHome = median(homeWire);
  const row = (label, measured, goal, ok) => console.log(`web ${label.padEnd(40)} ${measured.padEnd(34)} goal ${goal.padEnd(10)} ${verdict(ok)}`);
  console.log('');
  console.log(`Web budgets (headless Chromium, software WebGL; medians of ${rounds} rounds)`);
  row('first frame vs the bare SDL page', `${ratio.toFixed(3)}x (${median(pairs.map((p) => p.game)).toFixed(0)} / ${median(pairs.map((p) => p.baseline)).toFixed(0)} ms)`, '<= 1.5x', ratio <= kFirstFrameRatio);
  row('first frame with content vs the bare page', `${contentRatio.toFixed(3)}x (${median(pairs.map((p) => p.content)).toFixed(0)} / ${median(pairs.map((p) => p.baseline)).toFixed(0)} ms)`, '<= 1.5x', contentRatio <= kFirstFrameRatio);
  row('wasm gzipped', `${mb(wasmGzip)} (${mb(wasmWire)} over the wire)`, '<= 3 MB', wasmGzip <= kWasmGzipBytes);
  row('loaded before home, over the wire', mb(beforeHome), '<= 6 MB', beforeHome <= kBeforeHomeBytes);
  row('play, busiest second, median frame', `${busiest.median.toFixed(1)} ms`, '<= 16.7 ms', busiest.median <= kFrameMs);
} catch (error) {
  console.log(`web bench: ${error && error.stack ? error.stack : error}`);
  status = 1;
} finally {
  if (browser) await browser.close();
  services.kill('SIGTERM');
}
process.exit(status);
