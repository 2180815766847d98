// The page's side of the web platform (ShowPage): the canvas, the keyboard,
// the module player, the clock, the start screen and the text console. The
// show's WebAssembly (seitseman.js) calls into it; see src/platform/web.cpp.
'use strict';

(function () {
  const kWidth = 320;
  const kHeight = 200;
  // How long the clock waits for the music to start before it runs on the
  // page's own clock instead.
  const kMusicStartTimeoutMs = 3000;

  const query = new URLSearchParams(location.search);
  const headless = query.has('headless');
  const mute = headless || query.has('mute');

  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const screen = $('screen');
  const startScreen = $('start');
  const statusLine = $('status');
  const progress = $('progress');
  const consoleText = $('console');
  const fullscreenButton = $('fullscreen');

  // The 320 x 200 picture; the visible canvas shows it scaled (or is it,
  // in the deterministic mode).
  const picture = headless ? screen : document.createElement('canvas');
  picture.width = kWidth;
  picture.height = kHeight;
  const pictureContext = picture.getContext('2d', { alpha: false });
  const image = pictureContext.createImageData(kWidth, kHeight);
  const screenContext = headless ? pictureContext : screen.getContext('2d', { alpha: false });

  if (headless) document.body.classList.add('headless');

  function setState(state) {
    document.body.dataset.state = state;
  }

  // ---- Arguments of the show -------------------------------------------

  function showArguments() {
    const args = [];
    if (headless) args.push('--headless');
    if (query.has('mute')) args.push('--mute');
    if (query.has('part')) args.push('--part', query.get('part'));
    if (query.has('tick')) args.push('--tick', query.get('tick'));
    return args;
  }

  // ---- Picture -----------------------------------------------------------

  // The largest 4:3 rectangle in the stage, the canvas's backing store a
  // whole multiple of 320 x 200 at most that size (crisp pixels), and the
  // browser's smooth scale for the rest.
  function layout() {
    if (headless) return;
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    if (w <= 0 || h <= 0) return;
    let rw, rh;
    if (w * 240 <= h * 320) {
      rw = w;
      rh = Math.max(1, Math.round((w * 240) / 320));
    } else {
      rh = h;
      rw = Math.max(1, Math.round((h * 320) / 240));
    }
    screen.style.width = rw + 'px';
    screen.style.height = rh + 'px';
    screen.style.left = Math.floor((w - rw) / 2) + 'px';
    screen.style.top = Math.floor((h - rh) / 2) + 'px';
    const dpr = window.devicePixelRatio || 1;
    const kx = Math.max(1, Math.floor((rw * dpr) / kWidth));
    const ky = Math.max(1, Math.floor((rh * dpr) / kHeight));
    if (screen.width !== kx * kWidth || screen.height !== ky * kHeight) {
      screen.width = kx * kWidth;
      screen.height = ky * kHeight;
    }
    paint();
  }

  function paint() {
    if (headless) return;
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(() => {
        // Esc belongs to the show; holding it leaves full screen.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      }).catch(() => {});
    }
  }

  // ---- Keys ----------------------------------------------------------------

  // The show decides what a key-down is and buffers its presses
  // (web_key_down in src/platform/web.cpp); the page forwards every key-down
  // and does what the answer says.
  const kKeyBrowser = 0;     // the browser's own (shortcuts, modifiers alone)
  const kKeyFullscreen = 2;  // taken, and toggles full screen
  let started = false;
  let running = false;       // main has been called: what the show writes to stderr is its own
  let finished = false;      // the show has ended or failed: nothing more reaches it

  function forwardKey(e) {
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    return Module.ccall('web_key_down', 'number', ['string', 'number', 'number', 'number'],
      [e.key || '', e.keyCode || 0, modifiers, e.repeat ? 1 : 0]);
  }

  function onKeyDown(e) {
    if (headless || !runtimeReady || finished) return;
    const answer = forwardKey(e);
    if (answer === kKeyBrowser) return;
    e.preventDefault();
    if (!started) {
      if (!e.ctrlKey && !e.metaKey) start();
    } else if (answer === kKeyFullscreen) {
      toggleFullscreen();
    }
  }

  // ---- Music and clock ---------------------------------------------------

  // The player is made while the page loads, so that it is ready when the
  // viewer starts; its audio context runs from the starting gesture on.
  let audio = null;        // the AudioContext
  let player = null;       // the module player, once the show starts
  const playerModule = mute ? null : import('./player/chiptune3.js').catch((e) => {
    console.warn('The module player did not load; the show runs silent.', e);
    return null;
  });

  function makePlayer() {
    if (mute || !playerModule) return Promise.resolve(null);
    try {
      audio = new AudioContext({ latencyHint: 'playback' });
    } catch (e) {
      console.warn('No audio; the show runs silent.', e);
      return Promise.resolve(null);
    }
    return playerModule.then((m) => new Promise((resolve) => {
      if (!m) return resolve(null);
      const p = new m.ChiptuneJsPlayer({ context: audio, repeatCount: -1 });
      p.gain.connect(audio.destination);
      const timer = setTimeout(() => resolve(null), 10000);
      p.onInitialized(() => { clearTimeout(timer); resolve(p); });
      p.onProgress((msg) => clock.musicAt(msg.pos));
      p.onError((e) => console.warn('The module player: ' + (e && e.type)));
    }));
  }

  // Ticks follow the audio clock while the music plays (the time heard, so
  // picture and sound stay together), otherwise the page's clock.
  const clock = {
    rate: 30,
    start: 0,            // performance.now() at the start, for the page's clock
    musicPending: false, // the music was asked for and has not played yet
    audioZero: null,     // the audio clock's time of the song's start
    musicAt(pos) {
      if (!audio || !this.musicPending && this.audioZero === null) return;
      const zero = audio.currentTime - pos;
      // Messages arrive a little late: over the first seconds, the earliest
      // estimate is the best.
      if (this.audioZero === null || (audio.currentTime - this.audioZero < 2 && zero < this.audioZero)) {
        this.audioZero = zero;
      }
      this.musicPending = false;
    },
    seconds() {
      if (this.audioZero !== null) {
        const latency = (audio.outputLatency || 0) + (audio.baseLatency || 0);
        return Math.max(0, audio.currentTime - latency - this.audioZero);
      }
      if (this.musicPending) {
        if (performance.now() - this.start < kMusicStartTimeoutMs) return 0;
        console.warn('The music did not start; the show runs on the page clock.');
        this.musicPending = false;
        this.start = performance.now();
      }
      return (performance.now() - this.start) / 1000;
    },
  };

  // ---- Statistics for the curious and for tests -------------------------

  const stats = { navigationToFirstFrameMs: null, startToFirstFrameMs: null, startedAt: null, parts: {} };
  let currentPart = 0;

  function summary(list) {
    const v = [...list].sort((a, b) => a - b);
    const at = (p) => v.length ? v[Math.min(v.length - 1, Math.round(p * (v.length - 1)))] : 0;
    return { frames: v.length, medianMs: at(0.5), p99Ms: at(0.99), maxMs: v.length ? v[v.length - 1] : 0 };
  }

  // ---- The interface the show calls --------------------------------------

  const ShowPage = {
    graphics(on) {
      stage.classList.toggle('text', !on);
    },
    blit(rgba) {
      image.data.set(rgba);
      pictureContext.putImageData(image, 0, 0);
      paint();
    },
    keyWaiting() {
      return runtimeReady && !finished && Module._web_keys_waiting() !== 0;
    },
    text(t) {
      consoleText.textContent += t.replace(/\r/g, '');
      console.log(t.replace(/[\r\n]+$/, ''));
    },
    startMusic(bytes) {
      if (!player) return;
      clock.musicPending = true;
      player.play(bytes);
    },
    stopMusic() {
      if (player) player.stop();
      clock.musicPending = false;
    },
    startClock(rate) {
      clock.rate = rate;
      clock.start = performance.now();
    },
    clockTicks() {
      return Math.floor(clock.seconds() * clock.rate);
    },
    msToNextTick() {
      if (clock.musicPending) return 5;
      const s = clock.seconds();
      return Math.ceil(((Math.floor(s * clock.rate) + 1) / clock.rate - s) * 1000);
    },
    partStarted(part) {
      currentPart = part;
      document.body.dataset.part = String(part);
    },
    frameDrawn(ms) {
      if (stats.navigationToFirstFrameMs === null) {
        stats.navigationToFirstFrameMs = performance.now();
        if (stats.startedAt !== null) stats.startToFirstFrameMs = performance.now() - stats.startedAt;
      }
      if (!currentPart) return;
      (stats.parts[currentPart] = stats.parts[currentPart] || []).push(ms);
    },
    halted(tick) {
      document.body.dataset.tick = String(tick);
      setState('halted');
    },
    ended() {
      finished = true;
      if (player) player.stop();
      stage.classList.add('text');
      setState('ended');
    },
    // For tests and measurements.
    report() {
      const parts = {};
      for (const [part, list] of Object.entries(stats.parts)) parts[part] = summary(list);
      return { navigationToFirstFrameMs: stats.navigationToFirstFrameMs,
               startToFirstFrameMs: stats.startToFirstFrameMs, parts,
               clock: clock.audioZero !== null ? 'audio' : 'page' };
    },
  };
  window.ShowPage = ShowPage;

  // ---- Loading and starting -----------------------------------------------

  let runtimeReady = false;

  function status(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) {
      progress.max = Number(m[2]);
      progress.value = Number(m[1]);
      statusLine.textContent = 'loading ' + Math.round((100 * m[1]) / m[2]) + ' %';
    } else if (text && !runtimeReady) {
      statusLine.textContent = text.replace(/\.\.\.$/, '…');
    }
  }

  function ready() {
    runtimeReady = true;
    progress.value = progress.max;
    if (headless) {
      run();
      return;
    }
    setState('ready');
    statusLine.textContent = 'click or press a key to start';
  }

  function start() {
    if (started || !runtimeReady) return;
    started = true;
    stats.startedAt = performance.now();
    statusLine.textContent = 'starting…';
    if (audio) audio.resume().catch(() => {});
    playerReady.then((p) => {
      player = p;
      run();
    });
  }

  function run() {
    started = true;
    startScreen.hidden = true;
    setState('running');
    layout();
    Module.callMain(showArguments());
  }

  window.Module = {
    arguments: [],
    print: (t) => console.log(t),
    printErr: (t) => {
      console.warn(t);
      consoleText.textContent += t + '\n';
    },
    setStatus: status,
    onRuntimeInitialized: ready,
    // A run that ends without the show's own ending (a wrong address) shows
    // what it said.
    onExit: () => {
      finished = true;
      stage.classList.add('text');
      setState('ended');
    },
    onAbort: (what) => {
      finished = true;
      consoleText.textContent += 'The show stopped: ' + what + '\n';
      stage.classList.add('text');
      setState('ended');
    },
  };

  const playerReady = makePlayer();
  window.addEventListener('keydown', onKeyDown);
  stage.addEventListener('click', () => {
    if (!started) start();
  });
  fullscreenButton.addEventListener('click', (e) => {
    e.stopPropagation();
    toggleFullscreen();
    fullscreenButton.blur();
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  setState('loading');
  layout();
})();
