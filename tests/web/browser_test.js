// End-to-end test of the show's web page in headless Chromium, driven over
// the DevTools protocol: the deterministic mode's canvas (and a screenshot of
// the page) equals the native capture's frame of the same tick, for ticks of
// every part the native show has; study mode's moments, seek bar, keys and
// address against native frames, and its seek times; the start screen, a key that ends a part,
// Esc and the farewell; the whole show to its end; what a visitor reads when
// a file is missing, the page is opened as a file, JavaScript or WebAssembly
// is off; the precompressed files the page's server sends; a phone's screen
// and taps. Prints the bytes a visit transfers, the build's compressed size,
// the time to the first frame and the frame times.
//
// usage: node browser_test.js SITE_DIR NATIVE_SHOW DATA_DIR SERVE_PY   (NODE_PATH must find 'ws')
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const WebSocket = require('ws');

const [site, nativeShow, dataDir, servePy] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !nativeShow || !dataDir || !servePy) {
  console.error('usage: node browser_test.js SITE_DIR NATIVE_SHOW DATA_DIR SERVE_PY');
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

function serve(root = site) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const [base, rel] = url.startsWith('/ref/') ? [refDir, url.slice(5)] : [root, url.slice(1) || 'index.html'];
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

// In the page: a 320 x 200 PNG's pixels, and how many pixels of two
// pictures differ (-1 when one is missing or of another size).
const kPixelFunctions = `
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
    }`;

// Compares the show's canvas, and a screenshot of the page's top-left
// 320 x 200, with a reference PNG; returns the counts of differing pixels.
async function compareWithReference(tab, refUrl) {
  const shot = await tab.send('Page.captureScreenshot',
    { format: 'png', clip: { x: 0, y: 0, width: 320, height: 200, scale: 1 } });
  return tab.eval(`(async () => {
    ${kPixelFunctions}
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

// The 320 x 200 picture of the page (study mode shows it scaled) against a
// reference PNG: the count of differing pixels.
function comparePicture(tab, refUrl) {
  return tab.eval(`(async () => {
    ${kPixelFunctions}
    const p = ShowPage.picture;
    return differing(await pixels(${JSON.stringify(refUrl)}),
      p.getContext('2d').getImageData(0, 0, 320, 200).data);
  })()`);
}

const kPaused = 'document.body.dataset.paused === "true"';

// Study mode: an address #P:T opens paused at that moment, showing the
// native frame of its timeline tick; seeks through the bar show theirs; the
// keys move the player and the address follows; the seeks' times; Esc ends
// the show with the farewell. The plain page's button opens study mode
// where its show stands.
async function studyMode(tab, base, parts) {
  await tab.size(640, 480);
  const frames = Object.fromEntries(parts.map((p) => [p.part, p.frames]));
  const moments = [[2, 100], [5, 600], [7, 50]].filter(([p, t]) => frames[p] >= t).map(([p, t]) => `${p}:${t}`);
  check(moments.length >= 3, `moments in three parts: ${moments.join(', ')}`);
  const open = async (hash) => {
    // A new document each time: another hash alone would stay in the page.
    await tab.send('Page.navigate', { url: 'about:blank' });
    await tab.open(`${base}/index.html#${hash}`);
    await tab.waitFor('document.body.dataset.state === "ready"', 60000);
    await tab.key('Enter', 'Enter', 13, '\r');
  };
  for (const m of moments) {
    await open(m);
    check(await tab.waitFor('document.body.dataset.state === "running" && ' +
      `getComputedStyle(document.getElementById('start')).display !== 'none'`, 5000),
      'the start screen stays while the player gets ready');
    const there = await tab.waitFor(`${kPaused} && document.body.dataset.moment === "${m}"`, 120000);
    const tick = Number(await tab.eval('document.body.dataset.tick'));
    if (!there) {
      check(false, `#${m}: the page did not pause there (${await tab.eval('document.body.dataset.moment')})`);
      continue;
    }
    const differ = await comparePicture(tab, referenceFrame(1, tick));
    check(differ === 0 && (await tab.eval('location.hash')) === `#${m}`,
      `#${m} opens paused at timeline tick ${tick}: ${differ} pixels differ from the native frame`);
    console.log(`time: start to the first frame at #${m} ${(await tab.eval('ShowPage.report().startToStudyMs')).toFixed(0)} ms`);
  }

  // The bar: set where it stands and let go, as a drag ends.
  const barSeek = (tick) => tab.eval(`(() => {
    const bar = document.getElementById('seekbar');
    bar.value = '${tick}';
    bar.dispatchEvent(new Event('input'));
    bar.dispatchEvent(new Event('change'));
  })()`);
  const arrived = (tick) => tab.waitFor(`${kPaused} && document.body.dataset.tick === "${tick}"`, 10000);
  const ticks = await tab.eval('Number(document.getElementById("seekbar").max)');
  for (const tick of [1234, Math.min(ticks, 7777), 310]) {
    await barSeek(tick);
    const ok = await arrived(tick);
    const differ = ok ? await comparePicture(tab, referenceFrame(1, tick)) : -1;
    check(ok && differ === 0, `a seek through the bar to tick ${tick}: ${differ} pixels differ from the native frame`);
  }

  // An address edited in the page goes to its moment.
  await tab.eval(`location.hash = '#3:20'`);
  check(await tab.waitFor(`${kPaused} && document.body.dataset.moment === "3:20"`, 10000),
    'a hash set in the page seeks to its moment');
  await barSeek(310);
  await arrived(310);

  // The keys, and the address following the moment while paused.
  const at = async () => tab.eval('({ tick: Number(document.body.dataset.tick), moment: document.body.dataset.moment, ' +
    'hash: location.hash })');
  let before = await at();
  await tab.key('ArrowRight', 'ArrowRight', 39);
  check(await arrived(before.tick + 1), 'Right steps one frame on while paused');
  let now = await at();
  check(now.hash === `#${now.moment}` && now.moment !== before.moment, `the address follows: ${before.hash} to ${now.hash}`);
  before = now;
  await tab.key('PageDown', 'PageDown', 34);
  check(await tab.waitFor(`${kPaused} && /^\\d:1$/.test(document.body.dataset.moment)`, 10000),
    'Page Down goes to the next part\'s first frame');
  now = await at();
  check(now.hash === `#${now.moment}` && Number(now.moment[0]) === Number(before.moment[0]) + 1,
    `the address follows: ${before.hash} to ${now.hash}`);
  await tab.key(' ', 'Space', 32, ' ');
  check(await tab.waitFor(`document.body.dataset.paused === "false" && Number(document.body.dataset.tick) > ${now.tick + 10}`, 10000),
    'Space plays on');
  check(await tab.waitFor('ShowPage.report().studyMusic', 5000), 'the music sounds while playing at normal speed');
  await tab.key('-', 'Minus', 189, '-');
  check(await tab.waitFor('!ShowPage.report().studyMusic && document.getElementById("speed").textContent === "1/2x"', 5000),
    'slower, the music is silent');
  await tab.key(' ', 'Space', 32, ' ');
  check(await tab.waitFor(kPaused, 5000), 'Space pauses again');
  await tab.key('+', 'Equal', 187, '+');

  // Seek times: twenty seeks through the bar, back and forth over the show.
  const already = await tab.eval('ShowPage.seekTimes().length');
  let reached = 0;
  for (let i = 0; i < 20; i++) {
    const tick = 1 + Math.floor((((i + 1) * 0.6180339887) % 1) * ticks);  // spread over the whole show
    await barSeek(tick);
    if (await arrived(tick)) reached++;
  }
  const times = (await tab.eval('ShowPage.seekTimes()')).slice(already).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const worst = times[times.length - 1];
  // The time is reported, not checked: a test cannot know how busy the machine is.
  check(reached === 20, `20 seeks through the bar reach their ticks`);
  console.log(`time: seeks in the page (${times.length}): median ${median.toFixed(0)} ms, max ${worst.toFixed(0)} ms`);

  await tab.key('Escape', 'Escape', 27);
  check(await tab.waitFor('document.body.dataset.state === "ended"', 10000) &&
    (await tab.eval(`document.getElementById('console').textContent`)).includes('Coitus Interruptus.'),
    'Esc ends the study with the farewell');

  // The plain page: its "study" button opens study mode where the show stands.
  await tab.open(`${base}/index.html`);
  await tab.waitFor('document.body.dataset.state === "ready"', 60000);
  await tab.key('Enter', 'Enter', 13, '\r');
  await tab.waitFor('ShowPage.report().parts[1] && ShowPage.report().parts[1].frames > 30', 30000);
  await tab.eval(`document.getElementById('enter-study').click()`);
  await new Promise((r) => setTimeout(r, 500));
  await tab.waitFor('document.readyState === "complete" && document.body.dataset.state === "ready"', 60000);
  const hash = await tab.eval('location.hash');
  check(/^#1:\d+$/.test(hash) && await tab.eval(`!document.getElementById('study').hidden`),
    `the plain page's study button opens study mode at ${hash}`);
  await tab.send('Page.navigate', { url: 'about:blank' });
}

async function wrongAddress(tab, base) {
  await tab.open(`${base}/index.html?headless&part=9`);
  check(await tab.waitFor('document.body.dataset.state === "ended"', 30000), 'a wrong part in the address ends the run');
  const text = await tab.eval(`document.getElementById('console').textContent`);
  check(text.includes("'--part 9' is not understood"), `the page says why: ${JSON.stringify(text.trim())}`);
  await tab.open(`${base}/index.html#9:1`);
  await tab.waitFor('document.body.dataset.state === "ready"', 60000);
  await tab.key('Enter', 'Enter', 13, '\r');
  check(await tab.waitFor('document.body.dataset.state === "ended"', 30000), 'a wrong moment in the address ends the run');
  const moment = await tab.eval(`document.getElementById('console').textContent`);
  check(moment.includes("'9:1' is not a moment"), `the page says why: ${JSON.stringify(moment.trim())}`);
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

// ---- The page's own server (web/serve.py) ---------------------------------

function startServePy(root) {
  const server = spawn('python3', [servePy, root, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('serve.py did not start: ' + text)), 10000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ server, base: `http://127.0.0.1:${m[1]}` });
      }
    });
    server.on('exit', () => reject(new Error('serve.py ended: ' + text)));
  });
}

function get(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding ? { 'Accept-Encoding': acceptEncoding } : {};
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// Every file with compressed copies goes out in the encoding asked for, with
// its own type, and decodes to the file; without an encoding, as it is.
async function compressedFiles(base) {
  const types = { '.html': /^text\/html/, '.js': /^text\/javascript/, '.wasm': /^application\/wasm$/,
                  '.data': /^application\/octet-stream$/ };
  const files = [];
  (function walk(dir) {
    for (const f of fs.readdirSync(dir)) {
      const p = path.join(dir, f);
      if (fs.statSync(p).isDirectory()) walk(p);
      else if (fs.existsSync(p + '.br') && fs.existsSync(p + '.gz')) files.push(path.relative(site, p));
    }
  })(site);
  for (const want of ['seitseman.wasm', 'seitseman.data', 'seitseman.js', 'index.html', 'page.js',
    'player/libopenmpt.worklet.js']) {
    check(files.includes(want), `${want} has compressed copies`);
  }
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync },
    { accept: 'gzip;q=1.0, br;q=0', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: 'gzip', encoding: 'gzip', decode: zlib.gunzipSync },
    { accept: '', encoding: undefined, decode: (b) => b },
    { accept: 'identity', encoding: undefined, decode: (b) => b },
  ];
  for (const c of cases) {
    const wrong = [];
    for (const f of files) {
      const r = await get(`${base}/${f}`, c.accept);
      const type = types[path.extname(f)];
      let same = false;
      try {
        same = c.decode(r.body).equals(fs.readFileSync(path.join(site, f)));
      } catch (e) {
        same = false;
      }
      if (r.status !== 200 || r.headers['content-encoding'] !== c.encoding || !same ||
          (type && !type.test(r.headers['content-type'])) || r.headers.vary !== 'Accept-Encoding') {
        wrong.push(`${f} (${r.status}, ${r.headers['content-encoding']}, ${r.headers['content-type']}, ` +
          `${same ? 'decodes to the file' : 'differs'})`);
      }
    }
    check(wrong.length === 0, `Accept-Encoding "${c.accept}": ${files.length} files sent as ` +
      `${c.encoding || 'they are'} with their types, decoding to the originals` +
      (wrong.length ? `; wrong: ${wrong.join(', ')}` : ''));
  }
  const missing = await get(`${base}/no-such-file.wasm`, 'br');
  check(missing.status === 404, `a missing file is a 404 (${missing.status})`);
}

// A proxy in front of the page's server that counts the bytes it sends the
// browser (headers and bodies), so every request counts, worklets' too.
function countingProxy(target) {
  const counter = { bytes: 0 };
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(new URL(target).port), '127.0.0.1');
    client.pipe(upstream);
    upstream.on('data', (d) => {
      counter.bytes += d.length;
      client.write(d);
    });
    upstream.on('end', () => client.end());
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, counter, base: `http://127.0.0.1:${server.address().port}` })));
}

// What a visit transfers: everything from opening the page until the music
// plays.
async function bytesTransferred(tab, base) {
  await tab.size(640, 480);
  const proxy = await countingProxy(base);
  await tab.send('Network.enable');
  await tab.send('Network.setCacheDisabled', { cacheDisabled: true });
  await tab.open(`${proxy.base}/index.html`);
  const ready = await tab.waitFor('document.body.dataset.state === "ready"', 60000);
  await new Promise((r) => setTimeout(r, 1500));
  await tab.key('Enter', 'Enter', 13, '\r');
  const music = ready && await tab.waitFor('ShowPage.report().clock === "audio"', 20000);
  await new Promise((r) => setTimeout(r, 500));
  const total = proxy.counter.bytes;
  await tab.send('Network.setCacheDisabled', { cacheDisabled: false });
  await tab.send('Network.disable');
  await tab.send('Page.navigate', { url: 'about:blank' });
  proxy.server.close();
  check(music && total < 2.5e6, `a visit with music transfers ${(total / 1e6).toFixed(2)} MB (under 2.5 MB)`);
}

// The site with one file taken away, served plainly.
function brokenCopy(name, remove) {
  const dir = path.join(work, name);
  fs.cpSync(site, dir, { recursive: true });
  for (const f of remove) for (const suffix of ['', '.br', '.gz']) fs.rmSync(path.join(dir, f + suffix), { force: true });
  return dir;
}

const kToolchainText = /Aborted|RuntimeError|CompileError|wasm streaming|falling back|both async and sync|Emscripten|exception|undefined|TypeError|\bat \S+:\d+/i;

// The page's visible text once it has settled.
function visibleText(tab) {
  return tab.eval(`document.body.innerText`);
}

async function visitorFailures(tab) {
  await tab.size(640, 480);
  const expect = async (what, url, sentence, state = 'failed') => {
    await tab.send('Page.navigate', { url });
    const settled = await tab.waitFor(`document.readyState === "complete" && ` +
      `["failed", "ready"].includes(document.body.dataset.state)`, 30000);
    const text = await visibleText(tab);
    const got = await tab.state();
    check(settled && got === state && text.includes(sentence) && !/loading/i.test(text) && !kToolchainText.test(text),
      `${what}: the page says ${JSON.stringify(text.replace(/\s+/g, ' ').trim())}`);
  };
  const servers = [];
  const serveCopy = async (name, remove) => {
    const server = await serve(brokenCopy(name, remove));
    servers.push(server);
    return `http://127.0.0.1:${server.address().port}`;
  };
  try {
    await expect('seitseman.data missing', `${await serveCopy('no-data', ['seitseman.data'])}/index.html`,
      'The show\'s file seitseman.data could not be loaded (the server answered 404 Not Found). Build the page again');
    await expect('seitseman.wasm missing', `${await serveCopy('no-wasm', ['seitseman.wasm'])}/index.html`,
      'The show\'s file seitseman.wasm could not be loaded (the server answered 404 Not Found).');
    await expect('opened as a file', `file://${site}/index.html`,
      'This page must be served by a web server, not opened as a file. In the project folder, run ./web.sh');

    const noWasm = await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
    await expect('no WebAssembly', `${await serveCopy('no-webassembly', [])}/index.html`,
      'The show needs WebAssembly, which this browser does not have or has turned off.');
    await tab.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: noWasm.identifier });

    await tab.send('Emulation.setScriptExecutionDisabled', { value: true });
    await tab.send('Page.navigate', { url: `${await serveCopy('no-javascript', [])}/index.html` });
    await tab.waitFor('document.readyState === "complete"', 10000);
    const text = await visibleText(tab);
    check(text.includes('The show needs JavaScript, which is turned off in this browser.') &&
      !/loading/i.test(text), `JavaScript off: the page says ${JSON.stringify(text.replace(/\s+/g, ' ').trim())}`);
    await tab.send('Emulation.setScriptExecutionDisabled', { value: false });

    // Without the music player the show starts and runs, and says why it is silent.
    const base = await serveCopy('no-player', ['player/libopenmpt.worklet.js']);
    await expect('the music player missing', `${base}/index.html`, 'The music player\'s file ' +
      'player/libopenmpt.worklet.js could not be loaded (404 Not Found): the show runs without music.', 'ready');
    await tab.key('Enter', 'Enter', 13, '\r');
    check(await tab.waitFor('document.body.dataset.part === "1" && document.body.dataset.state === "running"', 30000) &&
      await tab.waitFor('ShowPage.report().parts[1] && ShowPage.report().parts[1].frames > 15', 10000),
      'the show runs without its music player');
  } finally {
    await tab.send('Page.navigate', { url: 'about:blank' });
    for (const s of servers) s.close();
  }
}

// A phone in both orientations: the whole picture on the screen, the keys
// and the button under it, a tap starts the show and a tap ends a part.
async function phone(tab, base) {
  const device = async (width, height) => {
    await tab.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 2, mobile: true,
      screenOrientation: width < height ? { type: 'portraitPrimary', angle: 0 } : { type: 'landscapePrimary', angle: 90 } });
    await tab.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  };
  const geometry = () => tab.eval(`(() => {
    const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
    return { w: innerWidth, h: innerHeight, screen: box('screen'), help: box('help'), button: box('fullscreen') };
  })()`);
  const inside = (b, g) => b.left >= 0 && b.top >= 0 && b.right <= g.w + 0.5 && b.bottom <= g.h + 0.5;
  const tap = async (x, y) => {
    await tab.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await tab.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  try {
    for (const [width, height, name] of [[390, 844, 'portrait'], [844, 390, 'landscape']]) {
      await device(width, height);
      await tab.open(`${base}/index.html`);
      check(await tab.waitFor('document.body.dataset.state === "ready"', 60000), `phone ${name}: the page loads`);
      const g = await geometry();
      const fills = name === 'portrait' ? Math.abs(g.screen.width - g.w) < 1 : Math.abs(g.screen.height - g.h) < 1;
      check(inside(g.screen, g) && fills && Math.abs(g.screen.width / g.screen.height - 4 / 3) < 0.01,
        `phone ${name}: the whole picture on the screen at 4:3 (${g.screen.width} x ${g.screen.height} in ${g.w} x ${g.h})`);
      const clear = (b) => b.top >= g.screen.bottom - 0.5 || b.left >= g.screen.right - 0.5;
      check(inside(g.help, g) && inside(g.button, g) && clear(g.help) && clear(g.button) && g.button.height >= 44,
        `phone ${name}: the keys and a finger-sized button (${g.button.width} x ${g.button.height}) beside the picture`);
      const shot = await tab.send('Page.captureScreenshot', { format: 'png' });
      fs.writeFileSync(`/tmp/seitseman-phone-${name}.png`, Buffer.from(shot.data, 'base64'));
      await new Promise((r) => setTimeout(r, 1000));
      const x = (g.screen.left + g.screen.right) / 2;
      const y = (g.screen.top + g.screen.bottom) / 2;
      await tap(x, y);
      check(await tab.waitFor('document.body.dataset.part === "1"', 30000), `phone ${name}: a tap starts the show`);
      await tab.waitFor('ShowPage.report().parts[1] && ShowPage.report().parts[1].frames > 30', 10000);
      const running = await tab.send('Page.captureScreenshot', { format: 'png' });
      fs.writeFileSync(`/tmp/seitseman-phone-${name}-running.png`, Buffer.from(running.data, 'base64'));
      await tap(x, y);
      check(await tab.waitFor('document.body.dataset.part === "2"', 10000), `phone ${name}: a tap ends the part`);
    }
  } finally {
    await tab.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await tab.send('Emulation.clearDeviceMetricsOverride');
    await tab.send('Page.navigate', { url: 'about:blank' });
  }
}

async function main() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const served = await startServePy(site);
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
    await startKeysAndFarewell(tab, served.base);
    await studyMode(tab, base, parts);
    await wrongAddress(tab, base);
    await visitorFailures(tab);
    await compressedFiles(served.base);
    await bytesTransferred(tab, served.base);
    await phone(tab, served.base);
    await wholeShow(tab, base, parts);
    sizeReport();
  } finally {
    const ended = new Promise((resolve) => browser.on('exit', resolve));
    browser.kill();
    await ended;
    server.close();
    served.server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} web test(s) failed` : 'web tests: all passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
