// End-to-end test of the show's web page in headless Chromium, driven over
// the DevTools protocol: the deterministic mode's canvas (and a screenshot of
// the page) equals the native capture's frame of the same tick, for ticks of
// every part the native show has; the start screen, a key that ends a part,
// Esc and the farewell; the whole show to its end. Prints the build's
// compressed size, the time to the first frame and the frame times.
//
// usage: node browser_test.js SITE_DIR NATIVE_SHOW DATA_DIR   (NODE_PATH must find 'ws')
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const WebSocket = require('ws');

const [site, nativeShow, dataDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !nativeShow || !dataDir) {
  console.error('usage: node browser_test.js SITE_DIR NATIVE_SHOW DATA_DIR');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'seitseman-web-'));
const refDir = path.join(work, 'ref');
fs.mkdirSync(refDir);

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// ---- A static server for the page and the reference frames --------------

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.png': 'image/png', '.data': 'application/octet-stream' };

function serve() {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const [base, rel] = url.startsWith('/ref/') ? [refDir, url.slice(5)] : [site, url.slice(1) || 'index.html'];
    const file = path.join(base, path.normalize(rel));
    if (!file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- Chromium and the DevTools protocol -----------------------------------

function startChromium() {
  const profile = path.join(work, 'profile');
  const browser = spawn('chromium', ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--force-device-scale-factor=1',
    '--force-color-profile=srgb', '--window-size=640,480', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start: ' + text)), 30000);
    browser.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ browser, endpoint: m[1] });
      }
    });
    browser.on('exit', () => reject(new Error('Chromium ended: ' + text)));
  });
}

class DevTools {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    socket.on('message', (data) => {
      const msg = JSON.parse(data);
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new Error(JSON.stringify(msg.error)));
      else p.resolve(msg.result);
    });
  }
  static connect(endpoint) {
    const socket = new WebSocket(endpoint, { perMessageDeflate: false, maxPayload: 256 << 20 });
    return new Promise((resolve, reject) => {
      socket.on('open', () => resolve(new DevTools(socket)));
      socket.on('error', reject);
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
}

class Tab {
  constructor(tools, sessionId) {
    this.tools = tools;
    this.sessionId = sessionId;
  }
  send(method, params) {
    return this.tools.send(method, params, this.sessionId);
  }
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }
  async size(width, height) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }
  async open(url) {
    await this.send('Page.navigate', { url });
    await this.waitFor('document.readyState === "complete" && !!window.ShowPage', 30000);
  }
  // Waits until the expression is true; returns false on time-out.
  async waitFor(expression, ms) {
    const end = Date.now() + ms;
    for (;;) {
      try {
        if (await this.eval(`!!(${expression})`)) return true;
      } catch (e) {
        // The page is between documents.
      }
      if (Date.now() > end) return false;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  state() {
    return this.eval('document.body.dataset.state');
  }
  async key(key, code, keyCode, text) {
    const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...base });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }
}

// Compares the show's canvas, and a screenshot of the page's top-left
// 320 x 200, with a reference PNG; returns the counts of differing pixels.
async function compareWithReference(tab, refUrl) {
  const shot = await tab.send('Page.captureScreenshot',
    { format: 'png', clip: { x: 0, y: 0, width: 320, height: 200, scale: 1 } });
  return tab.eval(`(async () => {
    async function pixels(url) {
      const blob = await (await fetch(url)).blob();
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      if (bitmap.width !== 320 || bitmap.height !== 200) return null;
      const c = new OffscreenCanvas(320, 200).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      return c.getImageData(0, 0, 320, 200).data;
    }
    function differing(a, b) {
      if (!a || !b) return -1;
      let n = 0;
      for (let i = 0; i < a.length; i += 4)
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
      return n;
    }
    const want = await pixels(${JSON.stringify(refUrl)});
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    const placed = canvas.width === 320 && canvas.height === 200 && r.left === 0 && r.top === 0 &&
                   r.width === 320 && r.height === 200;
    const got = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    const shot = await pixels('data:image/png;base64,${shot.data}');
    return { canvas: differing(want, got), screenshot: differing(want, shot), placed };
  })()`);
}

// ---- The native show: its parts and reference frames -----------------

function nativeParts() {
  const out = execFileSync(nativeShow, ['--timedemo', '--data', dataDir], { encoding: 'utf8' });
  const parts = [];
  for (const line of out.split('\n')) {
    const m = /^(\d+)\s+(\S+)\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/.exec(line);
    if (m) parts.push({ part: +m[1], name: m[2], frames: +m[3], medianMs: +m[4], p99Ms: +m[5], maxMs: +m[6] });
  }
  return parts;
}

function referenceFrame(part, tick) {
  const dir = path.join(refDir, `${part}_${tick}`);
  execFileSync(nativeShow, ['--capture', dir, '--part', String(part), '--from', String(tick), '--to', String(tick),
    '--data', dataDir], { stdio: 'ignore' });
  return `/ref/${part}_${tick}/frame_${String(tick).padStart(6, '0')}.png`;
}

// ---- Measurements ---------------------------------------------------------

function sizeReport() {
  const files = [];
  (function walk(dir) {
    for (const f of fs.readdirSync(dir)) {
      const p = path.join(dir, f);
      if (fs.statSync(p).isDirectory()) walk(p);
      else if (/\.(js|wasm|data|html)$/.test(f)) files.push(p);
    }
  })(site);
  let raw = 0, gz = 0, br = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(f);
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
    br += zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  console.log(`size: ${files.length} files, ${mb(raw)} raw, ${mb(gz)} gzip -9, ${mb(br)} brotli 11`);
}

// ---- The tests ---------------------------------------------------------------

async function deterministicFrames(tab, base, parts) {
  await tab.size(320, 200);
  for (const { part, frames } of parts) {
    const ticks = [...new Set([1, Math.floor(frames / 2), Math.max(1, frames - 2)])];
    for (const tick of ticks) {
      const ref = referenceFrame(part, tick);
      await tab.open(`${base}/index.html?headless&part=${part}&tick=${tick}`);
      const halted = await tab.waitFor('document.body.dataset.state === "halted"', 120000);
      if (!halted) {
        check(false, `part ${part} tick ${tick}: the page did not reach the tick (${await tab.state()})`);
        continue;
      }
      const r = await compareWithReference(tab, ref);
      check(r.canvas === 0 && r.screenshot === 0 && r.placed,
        `part ${part} tick ${tick}: canvas ${r.canvas}, screenshot ${r.screenshot} pixels differ` +
        (r.placed ? '' : ', the canvas is not unscaled at the top-left corner'));
    }
  }
}

async function startKeysAndFarewell(tab, base) {
  await tab.size(640, 480);
  const t0 = Date.now();
  await tab.open(`${base}/index.html`);
  check(await tab.waitFor('document.body.dataset.state === "ready"', 60000), 'the page loads to its start screen');
  const loadMs = Date.now() - t0;
  const start = await tab.eval(`({ shown: getComputedStyle(document.getElementById('start')).display !== 'none',
    title: document.querySelector('#start h1').textContent, status: document.getElementById('status').textContent })`);
  check(start.shown && start.title === 'Seitsemän' && start.status === 'click or press a key to start',
    `the start screen shows the title and "${start.status}"`);

  // A viewer takes a moment to start; the module player gets ready meanwhile.
  await new Promise((r) => setTimeout(r, 1500));
  await tab.key('Enter', 'Enter', 13, '\r');
  check(await tab.waitFor('document.body.dataset.part === "1"', 30000), 'a key starts the show at its first part');
  check(await tab.eval(`getComputedStyle(document.getElementById('start')).display === 'none'`),
    'the start screen is gone');
  check(await tab.waitFor('ShowPage.report().parts[1] && ShowPage.report().parts[1].frames > 15', 10000),
    'the first part draws frames');
  const firstFrame = await tab.eval('ShowPage.report().startToFirstFrameMs');
  check(await tab.eval('ShowPage.report().clock') === 'audio', 'the music plays and the clock follows it');
  await tab.key('F11', 'F11', 122);
  check(await tab.waitFor('document.fullscreenElement', 5000), 'F11 turns full screen on');
  await tab.key('F11', 'F11', 122);
  check(await tab.waitFor('!document.fullscreenElement', 5000), 'F11 turns full screen off');
  check(await tab.eval('document.body.dataset.part') === '1' && !(await tab.eval('ShowPage.keyWaiting()')),
    'F11 is not a key of the show');
  await tab.key(' ', 'Space', 32, ' ');
  check(await tab.waitFor('document.body.dataset.part === "2"', 10000), 'a key ends the part');
  check(await tab.eval('document.body.dataset.state') === 'running', 'the show goes on after that key');
  await tab.key('Escape', 'Escape', 27);
  check(await tab.waitFor('document.body.dataset.state === "ended"', 10000), 'Esc ends the show');
  const farewell = await tab.eval(`({ text: document.getElementById('console').textContent,
    visible: getComputedStyle(document.getElementById('console')).display !== 'none' })`);
  check(farewell.visible && farewell.text.includes('Coitus Interruptus.'),
    `the page says the farewell: ${JSON.stringify(farewell.text.trim())}`);
  console.log(`time: page load to start screen ${loadMs} ms; start to first frame ${firstFrame.toFixed(1)} ms`);
}

async function wrongAddress(tab, base) {
  await tab.open(`${base}/index.html?headless&part=9`);
  check(await tab.waitFor('document.body.dataset.state === "ended"', 30000), 'a wrong part in the address ends the run');
  const text = await tab.eval(`document.getElementById('console').textContent`);
  check(text.includes("'--part 9' is not understood"), `the page says why: ${JSON.stringify(text.trim())}`);
}

async function wholeShow(tab, base, parts) {
  await tab.size(320, 200);
  const t0 = Date.now();
  await tab.open(`${base}/index.html?headless`);
  check(await tab.waitFor('document.body.dataset.state === "ended"', 600000), 'the whole show runs to its end');
  const wallS = (Date.now() - t0) / 1000;
  const r = await tab.eval(`({ text: document.getElementById('console').textContent, report: ShowPage.report() })`);
  check(r.text.includes('Loputtomaan suohautaan...'), `the page says the farewell: ${JSON.stringify(r.text.trim())}`);
  console.log(`time: navigation to first frame (deterministic mode) ${r.report.navigationToFirstFrameMs.toFixed(0)} ms;` +
    ` whole show in ${wallS.toFixed(1)} s`);
  console.log('frame times in the page against the native --timedemo (ms: median / p99 / max):');
  for (const p of parts) {
    const w = r.report.parts[p.part];
    if (!w) {
      check(false, `part ${p.part} (${p.name}) drew no frames in the page`);
      continue;
    }
    check(w.frames === p.frames, `part ${p.part} (${p.name}): ${w.frames} frames in the page, ${p.frames} native`);
    console.log(`  ${p.part} ${p.name.padEnd(10)} page ${w.medianMs.toFixed(2)} / ${w.p99Ms.toFixed(2)} / ` +
      `${w.maxMs.toFixed(2)}   native ${p.medianMs.toFixed(2)} / ${p.p99Ms.toFixed(2)} / ${p.maxMs.toFixed(2)}`);
  }
}

async function main() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const { browser, endpoint } = await startChromium();
  try {
    const tools = await DevTools.connect(endpoint);
    const { targetId } = await tools.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await tools.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(tools, sessionId);
    await tab.send('Page.enable');
    await tab.send('Runtime.enable');

    const parts = nativeParts();
    check(parts.length > 0, `the native show has parts ${parts.map((p) => p.part).join(', ')}`);
    await deterministicFrames(tab, base, parts);
    await startKeysAndFarewell(tab, base);
    await wrongAddress(tab, base);
    await wholeShow(tab, base, parts);
    sizeReport();
  } finally {
    const ended = new Promise((resolve) => browser.on('exit', resolve));
    browser.kill();
    await ended;
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} web test(s) failed` : 'web tests: all passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
