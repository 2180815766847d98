// The page's side of the web platform (ShowPage): the canvas, the keyboard,
// the module player, the clock, the start screen, the text console and the
// study controls. The show's WebAssembly (seitseman.js) calls into it; see
// src/platform/web.cpp.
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
  // Study mode: the page was opened at a moment (#P:T or #T) or with
  // ?study. The plain page plays the show as ever, with a button into it.
  const moment = decodeURIComponent(location.hash.slice(1));
  const studying = !headless && (moment !== '' || query.has('study'));

  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const screen = $('screen');
  const startScreen = $('start');
  const statusLine = $('status');
  const progress = $('progress');
  const consoleText = $('console');
  const fullscreenButton = $('fullscreen');
  const note = $('note');
  const bar = $('bar');
  const help = $('help');
  const enterStudy = $('enter-study');
  const studyControls = $('study');
  const seekbar = $('seekbar');
  const marks = $('marks');
  const momentText = $('moment');
  const playButton = $('play');
  const speedText = $('speed');
  const linkButton = $('link');
  const addressField = $('address');

  // The 320 x 200 picture; the visible canvas shows it scaled (or is it,
  // in the deterministic mode).
  const picture = headless ? screen : document.createElement('canvas');
  picture.width = kWidth;
  picture.height = kHeight;
  const pictureContext = picture.getContext('2d', { alpha: false });
  const image = pictureContext.createImageData(kWidth, kHeight);
  const screenContext = headless ? pictureContext : screen.getContext('2d', { alpha: false });

  if (headless) document.body.classList.add('headless');
  if (studying) {
    document.body.classList.add('study');
    studyControls.hidden = false;
    enterStudy.hidden = true;
    help.textContent = 'Space play/pause · ← → a frame (Shift: 10 s) · PgUp PgDn a part · 1–7 · − + speed · Esc ends';
  }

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
    if (studying) args.push('--study');
    if (moment !== '') args.push('--at', moment);
    return args;
  }

  // ---- Picture -----------------------------------------------------------

  // Outside full screen the stage is the largest 4:3 rectangle that fits
  // the window beside the bar (above it, or left of it on a phone held
  // sideways); in full screen it is the whole
  // screen. The picture is the largest 4:3 rectangle in the stage, the
  // canvas's backing store a whole multiple of 320 x 200 at most that size
  // (crisp pixels), and the browser's smooth scale for the rest.
  function fit(w, h) {
    return w * 240 <= h * 320 ? [w, Math.max(1, Math.round((w * 240) / 320))]
      : [Math.max(1, Math.round((h * 320) / 240)), h];
  }

  function layout() {
    if (headless) return;
    if (!document.fullscreenElement) {
      const beside = getComputedStyle(document.body).flexDirection === 'row';
      const [sw, sh] = fit(document.documentElement.clientWidth - (beside ? bar.offsetWidth : 0),
        window.innerHeight - (beside ? 0 : bar.offsetHeight));
      stage.style.width = sw + 'px';
      stage.style.height = sh + 'px';
    }
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    if (w <= 0 || h <= 0) return;
    const [rw, rh] = fit(w, h);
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
    const name = Module._web_key_name();
    Module.stringToUTF8(e.key || '', name, 64);
    return Module._web_key_down(name, e.keyCode || 0, modifiers, e.repeat ? 1 : 0);
  }

  function onKeyDown(e) {
    if (headless || !runtimeReady || finished) return;
    // The address field is the browser's, to select and copy from.
    if (e.target === addressField) return;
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
  // Without it the show runs silent, and the page says why.
  const kPlayerFiles = ['player/chiptune3.js', 'player/chiptune3.worklet.js', 'player/libopenmpt.worklet.js'];
  let audio = null;        // the AudioContext
  let player = null;       // the module player, once the show starts

  function silent(why) {
    note.textContent = why + ': the show runs without music.';
    note.hidden = false;
    layout();
    return null;
  }

  // Whether each of the player's files is there (a HEAD request each, so
  // nothing is loaded twice); the player itself when they are.
  async function loadPlayerModule() {
    for (const file of kPlayerFiles) {
      let answer;
      try {
        answer = await fetch(file, { method: 'HEAD', cache: 'no-cache' });
      } catch (e) {
        return silent(`The music player's file ${file} could not be loaded (no answer from the server)`);
      }
      if (!answer.ok) return silent(`The music player's file ${file} could not be loaded (${statusOf(answer)})`);
    }
    try {
      return await import('./player/chiptune3.js');
    } catch (e) {
      console.warn(e);
      return silent('This browser could not start the music player');
    }
  }

  function makePlayer() {
    if (mute || typeof WebAssembly !== 'object' || location.protocol === 'file:') return Promise.resolve(null);
    try {
      audio = new AudioContext({ latencyHint: 'playback' });
      if (!audio.audioWorklet) throw new Problem('no AudioWorklet');
    } catch (e) {
      console.warn(e);
      audio = null;
      return Promise.resolve(silent('This browser gives the page no sound (Web Audio with AudioWorklet)'));
    }
    return loadPlayerModule().then((m) => new Promise((resolve) => {
      if (!m) return resolve(null);
      const p = new m.ChiptuneJsPlayer({ context: audio, repeatCount: -1 });
      p.gain.connect(audio.destination);
      const timer = setTimeout(() => resolve(silent('The music player did not get ready in 10 seconds')), 10000);
      p.onInitialized(() => { clearTimeout(timer); resolve(p); });
      p.onProgress((msg) => clock.musicAt(msg.pos));
      p.onError((e) => {
        console.warn('The module player: ' + (e && e.type));
        silent('The music player stopped with an error');
      });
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

  // ---- Study mode ------------------------------------------------------------

  // The timeline from the show: its ticks, the parts' names, first ticks and
  // lengths, and the numbers of the player's commands.
  const timeline = { ticks: 0, parts: [], commands: {} };
  const study = {
    tick: 0,
    moment: '',
    paused: false,
    dragging: false,
    // Seeks from the bar: the one on its way, since when, and the latest
    // asked for meanwhile (sent when the one on its way arrives).
    seek: null,
    seekSince: 0,
    seekNext: null,
    seekTimes: [],
    // The music in study mode: the module, and where it was put to sound.
    module: null,
    moduleGiven: false,
    sounding: false,
    soundFrom: 0,
    soundAt: 0,
  };

  function command(name, value = 0) {
    if (!running || finished || !timeline.commands[name]) return;
    Module._web_study(timeline.commands[name], value);
  }

  function seekTo(tick) {
    if (study.seek !== null && performance.now() - study.seekSince < 5000) {
      study.seekNext = tick;
      return;
    }
    study.seek = tick;
    study.seekSince = performance.now();
    study.seekNext = null;
    command('seek', tick);
  }

  function markParts() {
    marks.textContent = '';
    const span = Math.max(1, timeline.ticks - 1);
    for (const [i, p] of timeline.parts.entries()) {
      const mark = document.createElement('span');
      const left = (100 * (p.first - 1)) / span;
      const next = i + 1 < timeline.parts.length ? timeline.parts[i + 1].first : timeline.ticks;
      mark.style.left = left + '%';
      mark.style.width = Math.max(0, (100 * (next - p.first)) / span) + '%';
      mark.style.boxSizing = 'border-box';
      mark.textContent = `${i + 1} ${p.name}`;
      mark.title = `part ${i + 1}, ${p.name}: press ${i + 1}`;
      marks.appendChild(mark);
    }
    seekbar.max = String(timeline.ticks);
  }

  // A moment of the address (T or P:T) as a timeline tick; 0 when it is none.
  function momentTick(text) {
    const m = /^(?:(\d+):)?(\d+)$/.exec(text);
    if (!m) return 0;
    if (m[1] === undefined) return +m[2] >= 1 && +m[2] <= timeline.ticks ? +m[2] : 0;
    const p = timeline.parts[+m[1] - 1];
    return p && +m[2] >= 1 && +m[2] <= p.ticks ? p.first + +m[2] - 1 : 0;
  }

  // The moment the plain page's show stands at, as P:T of the timeline.
  let partStartTicks = 0;
  function plainMoment() {
    const p = timeline.parts[currentPart - 1];
    if (!p || !running) return '1:1';
    return `${currentPart}:${Math.min(p.ticks, Math.max(1, ShowPage.clockTicks() - partStartTicks + 1))}`;
  }

  function addressOf(m) {
    return location.href.replace(/#.*$/, '') + '#' + m;
  }

  function copyLink() {
    const url = addressOf(study.moment || moment || '1:1');
    const field = () => {
      addressField.value = url;
      addressField.hidden = false;
      addressField.focus();
      addressField.select();
      layout();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).then(() => {
        addressField.hidden = true;
        linkButton.textContent = 'link copied';
        setTimeout(() => { linkButton.textContent = 'link to this moment'; }, 1500);
      }, field);
    } else {
      field();
    }
  }

  // Where the music stands: at tick t the song has played (t - 1) / 30 s.
  // It is put there when it starts to sound and when it has drifted from
  // the picture; what is sent now is heard after the output's latency.
  function studyMusic(tick, sounding) {
    if (!player || !study.module) return;
    if (!sounding) {
      if (study.sounding) player.pause();
      study.sounding = false;
      return;
    }
    const latency = (audio.outputLatency || 0) + (audio.baseLatency || 0);
    const want = (tick - 1) / timeline.rate + latency;
    if (study.sounding && Math.abs(study.soundFrom + (audio.currentTime - study.soundAt) - want) < 0.15) return;
    if (!study.moduleGiven) {
      player.play(study.module);
      study.moduleGiven = true;
    }
    const length = player.meta && player.meta.dur > 0 ? player.meta.dur : 0;
    player.setPos(length ? want % length : want);
    player.unpause();
    study.sounding = true;
    study.soundFrom = want;
    study.soundAt = audio.currentTime;
  }

  // ---- Statistics for the curious and for tests -------------------------

  const stats = { navigationToFirstFrameMs: null, startToFirstFrameMs: null, startedAt: null, parts: {},
                  startToStudyMs: null };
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
      partStartTicks = ShowPage.clockTicks();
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
    // The show's timeline (every mode but the deterministic one).
    parts(info) {
      timeline.ticks = info.ticks;
      timeline.parts = info.parts;
      timeline.commands = info.commands;
      timeline.rate = clock.rate;
      markParts();
    },
    // Study mode: the player stands at `tick`; `text` is its line, fields
    // apart by two spaces: the moment P:T, the show time, the speed and
    // "paused" while paused.
    studyAt(tick, text) {
      const fields = text.split(/ {2,}/);
      if (stats.startToStudyMs === null && stats.startedAt !== null) {
        stats.startToStudyMs = performance.now() - stats.startedAt;
      }
      startScreen.hidden = true;
      study.tick = tick;
      study.moment = fields[0];
      study.paused = fields.includes('paused');
      momentText.textContent = `${fields[0]}  ${fields[1] || ''}`;
      speedText.textContent = fields[2] || '';
      playButton.textContent = study.paused ? 'play' : 'pause';
      if (!study.dragging) seekbar.value = String(tick);
      document.body.dataset.tick = String(tick);
      document.body.dataset.moment = study.moment;
      document.body.dataset.paused = String(study.paused);
      if (study.paused && location.hash !== '#' + study.moment) history.replaceState(null, '', '#' + study.moment);
      if (study.seek !== null && (tick === study.seek || performance.now() - study.seekSince >= 5000)) {
        if (tick === study.seek) study.seekTimes.push(performance.now() - study.seekSince);
        study.seek = null;
        const next = study.seekNext;
        study.seekNext = null;
        if (next !== null && next !== tick) setTimeout(() => seekTo(next), 0);
      }
    },
    studyModule(bytes) {
      study.module = bytes;
    },
    studyMusic(tick, sounding) {
      studyMusic(tick, sounding);
    },
    // The 320 x 200 picture, and how long the bar's seeks took (ms).
    picture,
    seekTimes() {
      return study.seekTimes.slice();
    },
    // For tests and measurements.
    report() {
      const parts = {};
      for (const [part, list] of Object.entries(stats.parts)) parts[part] = summary(list);
      return { navigationToFirstFrameMs: stats.navigationToFirstFrameMs,
               startToFirstFrameMs: stats.startToFirstFrameMs, parts, startToStudyMs: stats.startToStudyMs,
               studyMusic: study.sounding,
               clock: clock.audioZero !== null ? 'audio' : 'page' };
    },
  };
  window.ShowPage = ShowPage;

  // ---- Loading and starting -----------------------------------------------

  // The page loads the show's files itself, so that it can tell the visitor
  // which one is missing; the runtime (seitseman.js) gets the other two from
  // it. The build writes their total size into the progress bar.
  const kShowFiles = ['seitseman.js', 'seitseman.wasm', 'seitseman.data'];
  const kRebuild = 'Build the page again (./web.sh build) or copy the whole folder build-web/site/ to the server.';
  let runtimeReady = false;
  // What went wrong, in the visitor's words.
  class Problem extends Error {}

  function statusOf(response) {
    return response.status + (response.statusText ? ' ' + response.statusText : '');
  }

  // Ends the loading screen (or the show) with what is wrong and what to do.
  function fail(sentences) {
    if (finished) return;
    finished = true;
    started = true;  // nothing starts any more
    if (player) player.stop();
    stage.classList.remove('text');
    startScreen.hidden = false;
    progress.hidden = true;
    statusLine.textContent = sentences;
    statusLine.classList.add('problem');
    setState('failed');
  }

  let received = 0;
  const expected = Number(progress.dataset.bytes) || 0;
  function showProgress() {
    if (finished) return;
    if (expected > 0) {
      progress.max = expected;
      progress.value = Math.min(received, expected);
      statusLine.textContent = 'loading ' + Math.min(100, Math.round((100 * received) / expected)) + ' %';
    } else {
      statusLine.textContent = 'loading ' + (received / 1e6).toFixed(1) + ' MB';
    }
  }

  async function download(file) {
    let response;
    try {
      response = await fetch(file);
    } catch (e) {
      throw new Problem(`The show's file ${file} could not be loaded: the server did not answer. ` +
        'Check the connection and reload the page.');
    }
    if (!response.ok) {
      throw new Problem(`The show's file ${file} could not be loaded (the server answered ${statusOf(response)}). ` +
        kRebuild);
    }
    const chunks = [];
    let length = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      received += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  async function load() {
    if (location.protocol === 'file:') {
      throw new Problem('This page must be served by a web server, not opened as a file. ' +
        'In the project folder, run ./web.sh and open http://127.0.0.1:8000/');
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      throw new Problem('The show needs WebAssembly, which this browser does not have or has turned off. ' +
        'Open the page in a current browser with WebAssembly on.');
    }
    showProgress();
    const [script, wasm, data] = await Promise.all(kShowFiles.map(download));
    Module.wasmBinary = wasm.buffer;
    Module.getPreloadedPackage = () => data.buffer;
    const element = document.createElement('script');
    element.text = new TextDecoder().decode(script);
    document.body.appendChild(element);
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
      if (!finished) run();
    });
  }

  function run() {
    started = true;
    running = true;
    // Study mode first runs through the whole show unseen: the start screen
    // says so until the player stands at its first frame.
    startScreen.hidden = !studying;
    progress.hidden = true;
    statusLine.textContent = 'getting every part ready…';
    setState('running');
    layout();
    Module.callMain(showArguments());
  }

  window.Module = {
    arguments: [],
    print: (t) => console.log(t),
    printErr: (t) => {
      console.warn(t);
      if (running && !finished) consoleText.textContent += t + '\n';
    },
    setStatus: () => {},
    onRuntimeInitialized: ready,
    // A run that ends without the show's own ending (a wrong address) shows
    // what it said.
    onExit: () => {
      finished = true;
      stage.classList.add('text');
      setState('ended');
    },
    onAbort: () => {
      fail(runtimeReady
        ? 'The show stopped with an error in its program. Reload the page to start it again.'
        : 'The show\'s program seitseman.wasm could not be started: it is damaged or does not belong to this ' +
          'page. ' + kRebuild);
    },
  };
  // A runtime that does not run at all (a damaged seitseman.js).
  window.addEventListener('error', () => {
    if (!runtimeReady) fail('The show\'s program seitseman.js could not be run. ' + kRebuild);
  });

  const playerReady = makePlayer();
  window.addEventListener('keydown', onKeyDown);
  stage.addEventListener('click', () => {
    if (!started) start();
  });
  // On a touch screen a tap during the show does what a key does.
  stage.addEventListener('pointerdown', (e) => {
    if (running && !finished && !headless && e.pointerType !== 'mouse') Module._web_tap();
  });
  // The study controls; a button gives the keyboard back to the page.
  const onClick = (button, action) => button.addEventListener('click', (e) => {
    e.stopPropagation();
    action();
    button.blur();
  });
  onClick(playButton, () => command('playPause'));
  onClick($('back'), () => command('back'));
  onClick($('forward'), () => command('forward'));
  onClick($('slower'), () => command('slower'));
  onClick($('faster'), () => command('faster'));
  onClick(linkButton, copyLink);
  // Into study mode at the moment the show stands at.
  onClick(enterStudy, () => {
    history.replaceState(null, '', '#' + plainMoment());
    location.reload();
  });
  // Dragging seeks as often as the player keeps up; letting go seeks to
  // where the bar stops.
  seekbar.addEventListener('input', () => {
    study.dragging = true;
    seekTo(Number(seekbar.value));
  });
  seekbar.addEventListener('change', () => {
    study.dragging = false;
    seekTo(Number(seekbar.value));
    seekbar.blur();
  });
  // An address edited by hand (or the browser's back) goes to its moment.
  window.addEventListener('hashchange', () => {
    const tick = momentTick(decodeURIComponent(location.hash.slice(1)));
    if (studying && tick) seekTo(tick);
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
  load().catch((e) => {
    console.warn(e);
    fail(e instanceof Problem ? e.message
      : 'The page could not load the show. Reload it, and if that does not help, build the page again (./web.sh build).');
  });
})();
