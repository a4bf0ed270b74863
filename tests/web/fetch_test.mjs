// The browser's HTTP client in headless Chromium (build-web/test-pages/fetch_abort_page.html):
// a request given up while the browser runs it, and one of a client that goes away, must end
// without their answers reaching the game or the memory it has taken since, and the request
// beside them gets its file. Any error of the page fails the test.
//
// node fetch_test.mjs SERVICES PAGE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { startServices } from './services.mjs';

const [servicesBin, pageDir, outDir] = process.argv.slice(2);
const testPages = path.join(pageDir, '..', 'test-pages');
const chromium = process.env.TENFOLD_CHROMIUM || '/usr/bin/chromium';
fs.mkdirSync(outDir, { recursive: true });
if (!fs.existsSync(path.join(testPages, 'fetch_abort_page.wasm'))) {
  console.log(`SKIPPED: no ${testPages}/fetch_abort_page.wasm; make web builds it`);
  process.exit(77);
}

const { services, address } = startServices(servicesBin, ['--play', pageDir, '--play', testPages,
  '--exit-after', '120', '--log', path.join(outDir, 'services.log')]);

const problems = [];
let browser;
try {
  const base = await address;
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
  const page = await browser.newPage();
  page.on('pageerror', (error) => {
    problems.push(`page error: ${error.message}`);
    console.log(`page error: ${error.stack || error.message}`);
  });
  const line = new Promise((resolve) => {
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'error' && !/favicon/.test(message.location().url || ''))
        problems.push(`console error: ${text}`);
      if (text.startsWith('FETCH_TEST ')) resolve(text);
    });
  });
  await page.goto(`${base}fetch_abort_page.html`, { waitUntil: 'load' });
  const result = await Promise.race([line, new Promise((r) => setTimeout(() => r('no FETCH_TEST line within 30 s'), 30000))]);
  console.log(result);
  if (result !== 'FETCH_TEST ok') problems.push(result);
} catch (error) {
  problems.push(String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  services.kill();
}
for (const p of problems) console.log(`problem: ${p}`);
console.log(problems.length ? 'fetch test FAILED' : 'fetch test passed');
process.exit(problems.length ? 1 : 0);
