// The page's side of the web edition: the host the reader's browser back-end
// talks to. It draws the 80x25 cells on the canvas from the 8x16 font (the
// built-in one, or the book's own once the reader sets it), blinks what
// blinks, scales the screen to the window and centres it on the fill
// colour; it turns keys, mouse, wheel and touch into the reader's input
// events; it keeps the rows as text over the canvas for selection, the
// browser's find and screen readers; and it does the browser's part of what
// the reader writes: reading positions kept in localStorage, a saved file
// downloaded, printed text sent to the print dialog. The page holds the
// book's bytes and the font; this script runs before the reader's.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_W = 8;
  const CELL_H = 16;
  const WIDTH = COLUMNS * CELL_W;
  const HEIGHT = ROWS * CELL_H;
  const BLINK_MS = 267;
  const LIVE_REST_MS = 250;  // the screen rests this long before it is announced
  const POSITIONS_SIZE = 500;  // the reader's table of reading positions
  // The sixteen colours of the PC's text screen.
  const PALETTE = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170],
    [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
    [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
    [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
  ];
  const END_TEXT = 'the book has ended; press a key to read it again';

  // Input events as the back-end takes them: [kind, ...fields].
  const EV_KEY = 1;
  const EV_MOUSE = 2;
  const EV_BREAK = 3;
  const M_MOVE = 0;
  const M_PRESS = 1;
  const M_RELEASE = 2;
  const M_WHEEL_UP = 3;
  const M_WHEEL_DOWN = 4;

  // The PC key names as the reader knows them (the page's key table, written
  // when the page is built): each named key as [character, scan code], the
  // rows of keys that give a scan code with Alt, and the scan code of a
  // character typed that has one of the control codes (1..31).
  const PC_KEYS = JSON.parse(document.getElementById('quire-key-table').textContent);
  const pcKey = (name) => {
    const stroke = PC_KEYS.keys[name];
    if (!stroke) throw new Error('the key table has no key ' + name);
    return stroke;
  };
  // The keys the reader acts on, by the browser's name, as [character, scan code].
  const READER_KEYS = {
    Escape: pcKey('Escape'), Enter: pcKey('Enter'), Backspace: pcKey('Backspace'), F1: pcKey('F1'),
    Home: pcKey('Home'), ArrowUp: pcKey('Up'), PageUp: pcKey('PageUp'),
    End: pcKey('End'), ArrowDown: pcKey('Down'), PageDown: pcKey('PageDown'),
  };
  // The scan codes of the keys that go with Alt, by the browser's key code,
  // and those the reader uses.
  const ALT_SCAN = (function () {
    const table = { Enter: pcKey('AltEnter')[1], Backspace: pcKey('AltBackspace')[1] };
    const codeOf = { '-': 'Minus', '=': 'Equal' };
    PC_KEYS.altRows.forEach(([keys, first]) => {
      keys.split('').forEach((c, i) => {
        const code = codeOf[c] || (c >= '0' && c <= '9' ? 'Digit' + c : 'Key' + c.toUpperCase());
        table[code] = first + i;
      });
    });
    return table;
  })();
  const READER_ALT_KEYS = ['KeyP', 'KeyD'];

  function decode64(text) {
    // The browser's own decoder where it has one (a good deal quicker);
    // what it refuses is tried again the older way, which gives up on it or
    // decodes it as before.
    if (Uint8Array.fromBase64) {
      try { return Uint8Array.fromBase64(text); } catch (e) { /* tried below */ }
    }
    const binary = atob(text.replace(/\s+/g, ''));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function encode64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; ++i) binary += String.fromCharCode(bytes[i]);
    return btoa(binary);
  }

  // Bytes of the page kept as base64, inflated when they are compressed.
  function unpacked(element) {
    const bytes = decode64(element.textContent);
    element.textContent = '';
    if (element.dataset.encoding !== 'deflate') return Promise.resolve(bytes);
    // (A stream of the bytes themselves: a Blob's would go through the
    // browser's own process and back.)
    const source = new ReadableStream({ start(controller) { controller.enqueue(bytes); controller.close(); } });
    // Its pieces are read as they come and joined, which is quicker than
    // a Response's reading of the whole.
    const reader = source.pipeThrough(new DecompressionStream('deflate')).getReader();
    const pieces = [];
    const joined = () => {
      const whole = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
      pieces.reduce((at, piece) => { whole.set(piece, at); return at + piece.length; }, 0);
      return whole;
    };
    const more = ({ done, value }) => {
      if (done) return joined();
      pieces.push(value);
      return reader.read().then(more);
    };
    return reader.read().then(more);
  }

  // The book's bytes with the runs of zeros the page left out put back: the
  // list gives each run's place in the file and its length ("AT,LENGTH
  // ..."), in the file's order. A list that does not fit the bytes is a
  // damaged book.
  function withZeros(bytes, list) {
    if (!list) return bytes;
    const runs = list.split(' ').map((run) => run.split(',').map(Number));
    // Each run starts after the one before, at a place the page's bytes
    // reach: those before it are the place less the zeros before it.
    let end = 0;
    let zeros = 0;
    for (const run of runs) {
      const [at, length] = run;
      if (run.length !== 2 || !Number.isSafeInteger(at) || !Number.isSafeInteger(length) || at < end || length <= 0 ||
          at - zeros > bytes.length) {
        throw new Error('the list of the book\'s zeros does not fit its bytes');
      }
      end = at + length;
      zeros += length;
    }
    const whole = new Uint8Array(bytes.length + zeros);
    let from = 0;
    let to = 0;
    for (const [at, length] of runs) {
      whole.set(bytes.subarray(from, from + at - to), to);
      from += at - to;
      to = at + length;
    }
    whole.set(bytes.subarray(from), to);
    return whole;
  }

  // The reader's script, kept in the page as text until it is to run. A
  // page cut short in it has no host script after it either, which the
  // page's guard tells; a script that does not run is told here.
  function runReaderScript() {
    const source = document.getElementById('quire-reader');
    const script = document.createElement('script');
    script.textContent = source.textContent;
    source.remove();
    document.body.appendChild(script);
    if (typeof FS === 'undefined' && !ended) {
      sayOnPage('This page is incomplete: the reader inside it did not start. Copy or download the page again.');
    }
  }

  const DAMAGED_TEXT = 'The book inside this page is damaged';
  const loadingText = document.getElementById('quire-loading');
  const bookElement = document.getElementById('quire-book');
  const bookName = bookElement.dataset.name;
  // The reader's code and the book are unpacked at once, side by side; a
  // book that is not base64 or does not inflate is damaged. The reader's
  // script runs once its WebAssembly is unpacked and being compiled, which
  // the browser does away from the page's thread: the two overlap.
  const readerBytes = new Promise((resolve) => resolve(unpacked(document.getElementById('quire-wasm'))));
  const readerCode = readerBytes.then((bytes) => WebAssembly.compile(bytes));
  // The screen is laid out in the same time (its first measure of the
  // text's font takes a while); the reader draws only after it.
  const startReader = () => { runReaderScript(); layout(); };
  readerBytes.then(startReader, startReader);
  const bookFile = new Promise((resolve) => resolve(unpacked(bookElement)))
    .then((bytes) => withZeros(bytes, bookElement.dataset.zeros));
  bookFile.catch(() => {});
  const builtinFont = decode64(document.getElementById('quire-font').textContent);
  const canvas = document.getElementById('quire-canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const textLayer = document.getElementById('quire-text');
  const liveRegion = document.getElementById('quire-live');
  const printout = document.getElementById('quire-printout');
  const touchBar = document.getElementById('quire-touch');
  // The focus: a text box over the screen, so that an input method's text
  // arrives as well as the keys.
  const keysBox = document.getElementById('quire-keys');

  let font = builtinFont.slice();
  let cells = new Uint8Array(COLUMNS * ROWS * 2);
  for (let i = 0; i < COLUMNS * ROWS; ++i) { cells[2 * i] = 32; cells[2 * i + 1] = 7; }
  const cursor = { column: 1, row: 1, visible: false, start: 6, end: 7 };
  let blinkVisible = true;
  let ended = false;
  let scale = 1;
  let events = [];
  let printBytes = [];
  let positionsName = '';
  const written = new Set();
  const closed = new Set();
  // Code page 437 as Unicode text, filled in once the reader is running.
  let glyphText = null;
  let rowTexts = new Array(ROWS).fill('');
  let liveTimer = 0;

  // What the tests read.
  const test = {
    cells: () => Array.from(cells),
    rowText: (row) => rowTexts[row - 1],
    cursor: () => Object.assign({}, cursor),
    frames: 0,
    firstFrameMs: null,       // the first frame with anything on it
    firstFullFrameMs: null,   // the first with its bottom row drawn as well
    downloads: [],
    prints: [],
    keys: [],                 // the key strokes handed to the reader
    ended: null,
    builtinFont: () => Array.from(builtinFont),
    font: () => Array.from(font),
    palette: PALETTE,
    scale: () => scale,
  };
  window.quireTest = test;

  function toText(bytes) {
    let out = '';
    for (const b of bytes) out += glyphText ? glyphText[b] : String.fromCharCode(b < 32 || b > 126 ? 32 : b);
    return out;
  }

  // ----- drawing -----

  // The image's pixels as 32-bit words, and the palette as such words
  // (the bytes red, green, blue, alpha in memory order).
  const pixelWords = new Uint32Array(image.data.buffer);
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  const PALETTE_WORDS = PALETTE.map(([r, g, b]) => (littleEndian
    ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0));

  function drawCell(index) {
    const ch = cells[2 * index];
    const attr = cells[2 * index + 1];
    const fg = PALETTE_WORDS[(attr & 0x80) && !blinkVisible ? (attr >> 4) & 7 : attr & 15];
    const bg = PALETTE_WORDS[(attr >> 4) & 7];
    const column = index % COLUMNS;
    const row = (index - column) / COLUMNS;
    let at = row * CELL_H * WIDTH + column * CELL_W;
    const glyph = ch * CELL_H;
    // Eight pixels a scan line, written out: the first frame is drawn
    // before the script engine has optimised this.
    for (let y = 0; y < CELL_H; ++y, at += WIDTH) {
      const bits = font[glyph + y];
      pixelWords[at] = bits & 0x80 ? fg : bg;
      pixelWords[at + 1] = bits & 0x40 ? fg : bg;
      pixelWords[at + 2] = bits & 0x20 ? fg : bg;
      pixelWords[at + 3] = bits & 0x10 ? fg : bg;
      pixelWords[at + 4] = bits & 0x08 ? fg : bg;
      pixelWords[at + 5] = bits & 0x04 ? fg : bg;
      pixelWords[at + 6] = bits & 0x02 ? fg : bg;
      pixelWords[at + 7] = bits & 0x01 ? fg : bg;
    }
  }

  // The cursor's scan lines, given for a cell of 8 lines, drawn on 16.
  function drawCursor() {
    if (!cursor.visible || !blinkVisible || ended) return;
    if (cursor.column < 1 || cursor.column > COLUMNS || cursor.row < 1 || cursor.row > ROWS) return;
    const index = (cursor.row - 1) * COLUMNS + (cursor.column - 1);
    const colour = PALETTE_WORDS[cells[2 * index + 1] & 15];
    const block = cursor.end < cursor.start || cursor.end - cursor.start >= 3;
    const first = block ? 0 : Math.min(cursor.start * 2, CELL_H - 1);
    const last = block ? CELL_H - 1 : Math.min(cursor.end * 2 + 1, CELL_H - 1);
    for (let y = first; y <= last; ++y) {
      const at = ((cursor.row - 1) * CELL_H + y) * WIDTH + (cursor.column - 1) * CELL_W;
      pixelWords.fill(colour, at, at + CELL_W);
    }
  }

  function render() {
    for (let i = 0; i < COLUMNS * ROWS; ++i) drawCell(i);
    drawCursor();
    context.putImageData(image, 0, 0);
  }

  // A turn of the blink redraws only the cells that blink and the cursor's.
  function renderBlinking() {
    let top = ROWS;
    let bottom = -1;
    let left = COLUMNS;
    let right = -1;
    const redraw = (i) => {
      drawCell(i);
      const row = Math.floor(i / COLUMNS);
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
      left = Math.min(left, i % COLUMNS);
      right = Math.max(right, i % COLUMNS);
    };
    for (let i = 0; i < COLUMNS * ROWS; ++i) if (cells[2 * i + 1] & 0x80) redraw(i);
    if (cursor.visible && cursor.column >= 1 && cursor.column <= COLUMNS && cursor.row >= 1 && cursor.row <= ROWS)
      redraw((cursor.row - 1) * COLUMNS + cursor.column - 1);
    drawCursor();
    if (bottom >= 0) {
      context.putImageData(image, 0, 0, left * CELL_W, top * CELL_H, (right - left + 1) * CELL_W, (bottom - top + 1) * CELL_H);
    }
  }

  function anyBlinking() {
    for (let i = 1; i < cells.length; i += 2) if (cells[i] & 0x80) return true;
    return false;
  }

  // Nothing blinks for a reader who asks for less motion: the cursor and
  // blinking text stay lit.
  // The blink's timer runs only while something on the screen blinks.
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  let blinkTimer = 0;
  function updateBlink() {
    const needed = !ended && !reducedMotion.matches && (cursor.visible || anyBlinking());
    if (needed && !blinkTimer) {
      blinkTimer = setInterval(() => {
        blinkVisible = !blinkVisible;
        renderBlinking();
      }, BLINK_MS);
    } else if (!needed && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
      if (!blinkVisible) {
        blinkVisible = true;
        render();
      }
    }
  }
  reducedMotion.addEventListener('change', updateBlink);

  // The colour most of the screen's background has fills the window.
  function fillColour() {
    const counts = new Array(8).fill(0);
    for (let i = 1; i < cells.length; i += 2) counts[(cells[i] >> 4) & 7]++;
    const c = PALETTE[counts.indexOf(Math.max(...counts))];
    return 'rgb(' + c.join(',') + ')';
  }

  // The largest scale that fits and gives each pixel of the screen a whole
  // number of device pixels, so that strokes stay even at any device pixel
  // ratio; a fraction of that on a screen too small for one.
  const measure = document.createElement('canvas').getContext('2d');
  function layout() {
    const barHeight = touchBar.hidden ? 0 : touchBar.offsetHeight;
    const room = Math.min(window.innerWidth / WIDTH, (window.innerHeight - barHeight) / HEIGHT);
    const ratio = window.devicePixelRatio || 1;
    const devicePixels = Math.floor(room * ratio + 1e-9);
    scale = devicePixels >= 1 ? devicePixels / ratio : Math.max(room, 0.1);
    const w = WIDTH * scale;
    const h = HEIGHT * scale;
    for (const el of [canvas, textLayer]) {
      el.style.width = w + 'px';
      el.style.height = h + 'px';
    }
    const rowHeight = CELL_H * scale;
    const fontSize = rowHeight * 0.8;
    measure.font = fontSize + 'px monospace';
    const advance = measure.measureText('M').width;
    textLayer.style.fontSize = fontSize + 'px';
    textLayer.style.lineHeight = rowHeight + 'px';
    textLayer.style.letterSpacing = (CELL_W * scale - advance) + 'px';
  }
  window.addEventListener('resize', layout);
  // A change of the device pixel ratio (a zoom, another monitor) lays out
  // again.
  function watchRatio() {
    window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', () => { layout(); watchRatio(); }, { once: true });
  }
  watchRatio();

  // ----- the text layer -----

  const rowElements = [];
  for (let r = 0; r < ROWS; ++r) {
    const div = document.createElement('div');
    div.className = 'row';
    textLayer.appendChild(div);
    rowElements.push(div);
  }

  function updateText() {
    let changed = false;
    for (let r = 0; r < ROWS; ++r) {
      let text = '';
      for (let c = 0; c < COLUMNS; ++c) {
        const b = cells[2 * (r * COLUMNS + c)];
        text += glyphText ? glyphText[b] : String.fromCharCode(b);
      }
      if (text !== rowTexts[r]) {
        rowTexts[r] = text;
        rowElements[r].textContent = text;
        changed = true;
      }
    }
    if (!changed) return;
    updateMenu();
    // What changed is announced once the screen rests.
    clearTimeout(liveTimer);
    liveTimer = setTimeout(() => {
      const text = announcement();
      announcedRows = rowTexts.slice();
      if (text) liveRegion.textContent = text;
    }, LIVE_REST_MS);
  }

  // ----- what a screen reader is told -----

  const FRAME_OR_FILL = /[\u2500-\u259f\u25ba\u25c4]/g;
  // Frames, shadows and fill characters out, and a run of one character
  // (a fill of the author's own) with them.
  function spoken(text) {
    return text.replace(FRAME_OR_FILL, ' ').replace(/(\S)\1{3,}/gu, ' ').replace(/\s+/g, ' ').trim();
  }

  // The pick list on the screen: the row whose item is between the two
  // pointers, and the items inside its frame.
  function pickList() {
    const at = rowTexts.findIndex((r) => { const a = r.indexOf('\u25ba'); return a >= 0 && r.indexOf('\u25c4', a) > a; });
    if (at < 0) return null;
    const left = rowTexts[at].indexOf('\u25ba');
    const right = rowTexts[at].indexOf('\u25c4', left);
    const inFrame = (r) => r >= 0 && r < ROWS && /[\u2502\u2551\u2191\u2193]/.test(rowTexts[r][left - 1] || '');
    let first = at;
    let last = at;
    while (inFrame(first - 1)) --first;
    while (inFrame(last + 1)) ++last;
    const items = [];
    for (let r = first; r <= last; ++r) items.push(rowTexts[r].slice(left + 1, right).trim());
    const scrolls = /[\u2191\u2193]/.test(rowTexts.slice(first, last + 1).map((r) => r[right + 1] || '').join(''));
    // The chapter menu lists every chapter: its place is the chapter's.
    const item = items[at - first];
    const chapters = chapterTitles();
    if (chapters.includes(item) && chapters.includes(items[0])) {
      return { items: chapters, selected: chapters.indexOf(item), chapters: true };
    }
    return { items: items, selected: at - first, partial: scrolls };
  }

  let chapterList = null;
  function chapterTitles() {
    if (chapterList === null && Module._quire_chapter_titles) {
      const text = UTF8ToString(Module._quire_chapter_titles());
      if (text) chapterList = text.split('\n');
    }
    return chapterList || [];
  }

  let menuNow = null;
  const menuBox = document.getElementById('quire-menu');
  // The pick list as a list box whose selected option is the focus's
  // active descendant; hidden when no list is on the screen.
  function updateMenu() {
    const list = pickList();
    const key = list ? list.items.join('\n') : '';
    if (!list) {
      menuNow = null;
      menuBox.hidden = true;
      keysBox.removeAttribute('aria-activedescendant');
      return;
    }
    if (!menuNow || menuNow.key !== key) {
      menuBox.textContent = '';
      list.items.forEach((item, i) => {
        const option = document.createElement('div');
        option.id = 'quire-option-' + (i + 1);
        option.setAttribute('role', 'option');
        option.textContent = item;
        menuBox.appendChild(option);
      });
    }
    Array.from(menuBox.children).forEach((o, i) => o.setAttribute('aria-selected', i === list.selected ? 'true' : 'false'));
    menuBox.hidden = false;
    keysBox.setAttribute('aria-activedescendant', 'quire-option-' + (list.selected + 1));
    menuNow = { key: key, list: list };
  }

  let announcedRows = new Array(ROWS).fill('');
  let announcedItem = null;
  let announcedTop = null;
  // What changed for the reader since the last announcement: the item
  // selected in a list, the lines shown after a scroll, else the text that
  // changed (a prompt, a message, a window's text).
  function announcement() {
    const list = menuNow && menuNow.list;
    const item = list ? list.items[list.selected] + (list.partial ? '' : ', ' + (list.selected + 1) + ' of ' + list.items.length) : null;
    const status = /Top=\s*([0-9]+)\/([0-9]+)/.exec(rowTexts[ROWS - 1]);
    const top = status ? +status[1] : null;
    // The same item of a list that a window now partly covers is not said
    // again; a list that went away and came back is.
    const itemKey = list ? list.selected + ':' + list.items[list.selected] : null;
    const itemChanged = itemKey !== announcedItem;
    // A prompt over the status line leaves the lines as they were, and so
    // does a list over the chapter (its words); back from the menu, a
    // chapter's lines are said again.
    const topChanged = !list && top !== null && top !== announcedTop;
    announcedItem = itemKey;
    if (list && list.chapters) announcedTop = null;
    else if (top !== null) announcedTop = top;
    if (item && itemChanged) return item;
    if (top !== null && topChanged) {
      const count = +status[2];
      return 'Lines ' + top + ' to ' + Math.min(top + 23, count) + ' of ' + count;
    }
    const said = [];
    for (let r = 0; r < ROWS; ++r) {
      const now = rowTexts[r];
      const before = announcedRows[r];
      if (now === before) continue;
      let from = 0;
      let to = COLUMNS;
      while (from < COLUMNS && now[from] === before[from]) ++from;
      while (to > from && now[to - 1] === before[to - 1]) --to;
      const text = spoken(now.slice(from, to));
      if (text) said.push(text);
    }
    return said.join(' ');
  }

  function show(newCells) {
    cells = newCells;
    document.body.style.background = fillColour();
    render();
    updateBlink();
    updateText();
    ++test.frames;
    const drawn = (from, to) => {
      for (let i = from; i < to; i += 2) if (cells[i] !== 32 && cells[i] !== 0) return true;
      return false;
    };
    if (test.firstFrameMs === null && drawn(0, cells.length)) {
      test.firstFrameMs = performance.now();
      loadingText.hidden = true;
      // The reader takes the focus once it shows something (after the
      // frame: taking it lays the page out).
      setTimeout(focusReader, 0);
    }
    if (test.firstFullFrameMs === null && drawn(2 * COLUMNS * (ROWS - 1), cells.length)) {
      test.firstFullFrameMs = performance.now();
    }
  }

  // ----- input -----

  // The reader waits for input on a promise that the next event resolves.
  let wakeReader = null;
  function pushEvent(e) {
    events.push(e);
    if (wakeReader) wakeReader(1);
  }
  function waitForInput(ms) {
    if (events.length) return Promise.resolve(1);
    return new Promise((resolve) => {
      let timer = 0;
      wakeReader = (why) => {
        wakeReader = null;
        clearTimeout(timer);
        resolve(why);
      };
      if (ms >= 0) timer = setTimeout(() => wakeReader(0), ms);
    });
  }

  function pushKey(ch, code) {
    if (ended) return;
    pushEvent([EV_KEY, ch, code]);
    test.keys.push([ch, code]);
  }
  // A mouse report; `onlyButton` when it tells of a button alone and not
  // where the pointer is, as a terminal's do that report buttons only.
  function pushMouse(kind, button, x, y, onlyButton) {
    if (!ended) pushEvent([EV_MOUSE, kind, button, x, y, onlyButton ? 1 : 0]);
  }

  // How the mouse works: 'buttons' (the default), where only its buttons
  // and wheel count, or 'all', where moving it moves the bar and scrolls as
  // in a terminal. The reader's choice is kept in the browser's storage.
  const MOUSE_KEY = 'quire:mouse';
  let mouseMode = 'buttons';
  try { mouseMode = localStorage.getItem(MOUSE_KEY) === 'all' ? 'all' : 'buttons'; } catch (e) { mouseMode = 'buttons'; }
  const mouseMoves = document.getElementById('quire-mouse-moves');
  mouseMoves.checked = mouseMode === 'all';
  mouseMoves.addEventListener('change', () => {
    mouseMode = mouseMoves.checked ? 'all' : 'buttons';
    keepSetting(MOUSE_KEY, mouseMode);
    focusReader();
  });

  let altLatched = false;
  function setAltLatch(on) {
    altLatched = on;
    const button = document.getElementById('quire-alt');
    if (button) button.classList.toggle('on', on);
  }

  // A key of the keyboard as the key stroke the reader expects; false when
  // the browser keeps it. The reader acts on the keys of this table, F1,
  // Alt-P and Alt-D (Alt-letters after the touch bar's Alt), Ctrl-Break and
  // the characters it is typed; every other key (F2 to F12, Tab, Alt with
  // the arrows, Home or a menu's letter, Ctrl with a letter) is the
  // browser's. Ctrl-P prints the screen.
  function keyStroke(e) {
    if (e.metaKey) return false;
    if (e.key === 'Cancel' || (e.ctrlKey && e.key === 'Pause')) {
      pushEvent([EV_BREAK]);
      return true;
    }
    // AltGr, which some systems report as Ctrl and Alt, types a character.
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    if (altGraph || (e.ctrlKey && e.altKey && Array.from(e.key).length === 1)) return typeCharacter(e.key);
    if (e.ctrlKey) {
      if (e.shiftKey || e.altKey || e.code !== 'KeyP') return false;
      printScreen();
      return true;
    }
    if ((e.altKey || altLatched) && READER_ALT_KEYS.includes(e.code)) {
      setAltLatch(false);
      pushKey(0, ALT_SCAN[e.code]);
      return true;
    }
    if (e.altKey) return false;
    // Shift with F1 is a key of its own, which the reader has no use for.
    const taken = e.shiftKey && e.key === 'F1' ? null : READER_KEYS[e.key];
    if (taken) {
      pushKey(taken[0], taken[1]);
      return true;
    }
    return typeCharacter(e.key);
  }

  // A single character typed, as its code page 437 byte; false for a key
  // that types none (F5, Tab, a dead key). A character with one of the
  // code page's control codes (the section sign is 21) goes with the scan
  // code that keeps it from being read as the control key.
  function typeCharacter(text) {
    const chars = Array.from(text);
    if (chars.length !== 1 || chars[0] === '\t') return false;
    const byte = Module._quire_unicode_to_cp437 ? Module._quire_unicode_to_cp437(chars[0].codePointAt(0)) : -1;
    if (byte > 0) pushKey(byte, byte < 32 ? PC_KEYS.pictureScan : 0);
    return true;
  }

  // Text that arrived as text (from an input method or a phone's keyboard),
  // a character at a time; after the touch bar's Alt a letter goes with Alt.
  function typeText(text) {
    for (const c of Array.from(text)) {
      const code = /^[a-z]$/i.test(c) ? 'Key' + c.toUpperCase() : /^[0-9]$/.test(c) ? 'Digit' + c : '';
      if (altLatched && ALT_SCAN[code] !== undefined) {
        setAltLatch(false);
        pushKey(0, ALT_SCAN[code]);
      } else {
        typeCharacter(c);
      }
    }
  }

  // A text box that takes keys for the reader: key strokes as keys, and the
  // text an input method composes once it is committed (compositionend),
  // never the words being composed; a phone keyboard's text through input
  // and its Backspace through beforeinput, as it sends no key for either.
  function takeKeysFrom(box) {
    let composing = false;
    box.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (ended) return restartOnKey(e);
      if (composing || e.isComposing || e.keyCode === 229) return;
      if (keyStroke(e)) e.preventDefault();
    });
    box.addEventListener('compositionstart', () => { composing = true; });
    box.addEventListener('compositionend', (e) => {
      composing = false;
      box.value = '';
      typeText(e.data || '');
    });
    box.addEventListener('beforeinput', (e) => {
      if (composing || e.isComposing) return;
      if (e.inputType === 'deleteContentBackward' || e.inputType === 'deleteWordBackward') {
        e.preventDefault();
        pushKey(...pcKey('Backspace'));
      }
    });
    box.addEventListener('input', (e) => {
      if (composing || e.isComposing) return;
      const text = box.value;
      box.value = '';
      typeText(text);
    });
  }

  // Once the book has ended, a key (not a modifier alone) starts it again,
  // as starting the program again would.
  function restartOnKey(e) {
    if (['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock'].includes(e.key) || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    location.reload();
  }

  takeKeysFrom(keysBox);
  function focusReader() {
    if (document.activeElement !== keysBox && !(touchBar.contains(document.activeElement) &&
        document.activeElement.id === 'quire-typing')) keysBox.focus({ preventScroll: true });
  }

  window.addEventListener('keydown', (e) => {
    // The page's own controls (the settings, the touch bar's buttons) keep
    // their keys.
    if (e.target && e.target.closest && e.target.closest('#quire-settings, #quire-touch')) return;
    if (ended) return restartOnKey(e);
    if (keyStroke(e)) e.preventDefault();
  });

  function cellAt(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor(((clientX - rect.left) / rect.width) * COLUMNS);
    const y = Math.floor(((clientY - rect.top) / rect.height) * ROWS);
    return [Math.min(Math.max(x, 0), COLUMNS - 1), Math.min(Math.max(y, 0), ROWS - 1)];
  }
  const BUTTON_OF = [0, 2, 1];  // the browser's left, middle, right: the driver's 0, 2, 1

  const screenBox = document.getElementById('quire-screen');
  // With Shift held the mouse selects text and the reader does not see it.
  screenBox.addEventListener('mousemove', (e) => {
    if (e.shiftKey || mouseMode !== 'all') return;
    const [x, y] = cellAt(e.clientX, e.clientY);
    pushMouse(M_MOVE, 0, x, y);
  });
  // A button pressed on the screen is released wherever the mouse is then.
  const pressed = new Set();
  screenBox.addEventListener('mousedown', (e) => {
    if (e.shiftKey || e.button > 2) return;
    const [x, y] = cellAt(e.clientX, e.clientY);
    pressed.add(e.button);
    pushMouse(M_PRESS, BUTTON_OF[e.button], x, y, mouseMode !== 'all');
    if (e.button !== 0) e.preventDefault();
  });
  window.addEventListener('mouseup', (e) => {
    if (!pressed.delete(e.button)) return;
    const [x, y] = cellAt(e.clientX, e.clientY);
    pushMouse(M_RELEASE, BUTTON_OF[e.button], x, y, mouseMode !== 'all');
  });
  screenBox.addEventListener('contextmenu', (e) => { if (!e.shiftKey) e.preventDefault(); });
  let wheelRest = 0;
  screenBox.addEventListener('wheel', (e) => {
    e.preventDefault();
    const [x, y] = cellAt(e.clientX, e.clientY);
    // A notch of a wheel is 100 pixels in most browsers, or one line.
    const step = e.deltaMode === 0 ? 100 : 1;
    wheelRest += e.deltaY;
    while (Math.abs(wheelRest) >= step) {
      pushMouse(wheelRest > 0 ? M_WHEEL_DOWN : M_WHEEL_UP, 0, x, y, mouseMode !== 'all');
      wheelRest -= Math.sign(wheelRest) * step;
    }
  }, { passive: false });

  // Touch: a tap is the left button, a swipe up or down scrolls a row per
  // row of movement, a tap of two fingers is Esc.
  let touch = null;
  // Two fingers that move are the browser's: they zoom.
  screenBox.addEventListener('touchstart', (e) => {
    const t = e.touches[0];
    if (!touch) touch = { x: t.clientX, y: t.clientY, lastY: t.clientY, time: performance.now(), fingers: 0, moved: false };
    touch.fingers = Math.max(touch.fingers, e.touches.length);
  }, { passive: true });
  screenBox.addEventListener('touchmove', (e) => {
    if (touch && e.touches.length > 1) touch.moved = true;
    if (!touch || e.touches.length !== 1) return;
    e.preventDefault();
    const t = e.touches[0];
    if (Math.abs(t.clientY - touch.y) > 10 || Math.abs(t.clientX - touch.x) > 10) touch.moved = true;
    const rowHeight = CELL_H * scale;
    const [x, y] = cellAt(t.clientX, t.clientY);
    while (Math.abs(t.clientY - touch.lastY) >= rowHeight) {
      const up = t.clientY < touch.lastY;
      // A finger moving up brings the text further on, as on a phone.
      pushMouse(up ? M_WHEEL_DOWN : M_WHEEL_UP, 0, x, y);
      touch.lastY += up ? -rowHeight : rowHeight;
    }
  }, { passive: false });
  screenBox.addEventListener('touchend', (e) => {
    e.preventDefault();
    if (ended && e.touches.length === 0) {
      location.reload();  // a tap starts the ended book again, as a key does
      return;
    }
    if (!touch || e.touches.length > 0) return;
    const t = e.changedTouches[0];
    const quick = performance.now() - touch.time < 600;
    if (!touch.moved && quick) {
      if (touch.fingers >= 2) {
        pushKey(...pcKey('Escape'));
      } else {
        const [x, y] = cellAt(t.clientX, t.clientY);
        pushMouse(M_MOVE, 0, x, y);
        pushMouse(M_PRESS, 0, x, y);
        pushMouse(M_RELEASE, 0, x, y);
      }
    }
    touch = null;
  }, { passive: false });

  // The touch bar of touch devices: a button for every action of the
  // reader, Alt for the next letter, and a box for the phone's keyboard.
  const letter = (c) => () => pushKey(c.charCodeAt(0), 0);
  const named = (name) => () => pushKey(...pcKey(name));
  const alt = (code) => () => pushKey(0, ALT_SCAN[code]);
  const TOUCH_BUTTONS = [
    ['Esc', 'Escape: back, or leave', named('Escape')],
    ['Enter', 'Enter: choose', named('Enter')],
    ['F1', 'F1: the keys', named('F1')],
    ['\u2191', 'A line up', named('Up')],
    ['\u2193', 'A line down', named('Down')],
    ['PgUp', 'A page up', named('PageUp')],
    ['PgDn', 'A page down', named('PageDown')],
    ['Home', 'The first page', named('Home')],
    ['End', 'The last page', named('End')],
    ['Find', 'Find in the chapter (F)', letter('f')],
    ['Next', 'Find the next (N)', letter('n')],
    ['Go to line', 'Go to a line (G)', letter('g')],
    ['Find in book', 'Find in the whole book (/)', letter('/')],
    ['Words', 'The hypertext words (H)', letter('h')],
    ['More', 'More keys on the status line (M)', letter('m')],
    ['Print screen', 'Print the screen (P)', letter('p')],
    ['Alt-P', 'Print the chapter (Alt-P)', alt('KeyP')],
    ['Alt-D', 'Save the chapter to a file (Alt-D)', alt('KeyD')],
    ['Alt', 'Alt with the next letter typed', () => setAltLatch(!altLatched), 'quire-alt'],
    ['Yes', 'Yes (Y)', letter('y')],
    ['No', 'No (N)', letter('n')],
  ];

  function setUpTouchBar() {
    const touchDevice = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
    touchBar.hidden = !touchDevice;
    if (!touchDevice) return;
    for (const [text, label, action, id] of TOUCH_BUTTONS) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      if (label !== text) b.setAttribute('aria-label', label);
      b.title = label;
      if (id) b.id = id;
      // A tap leaves the focus where it was (the phone's keyboard stays).
      b.addEventListener('mousedown', (e) => e.preventDefault());
      b.addEventListener('click', (e) => { e.preventDefault(); action(); });
      touchBar.appendChild(b);
    }
    const label = document.createElement('label');
    label.textContent = 'Type:';
    const typing = document.createElement('input');
    typing.id = 'quire-typing';
    typing.autocapitalize = 'off';
    typing.autocomplete = 'off';
    typing.spellcheck = false;
    label.appendChild(typing);
    touchBar.appendChild(label);
    takeKeysFrom(typing);
    const turn = document.createElement('p');
    turn.id = 'quire-turn';
    turn.textContent = 'Turn the phone on its side for larger text.';
    touchBar.appendChild(turn);
    const portrait = window.matchMedia('(orientation: portrait)');
    const showTurn = () => { turn.hidden = !(portrait.matches && window.innerWidth < WIDTH); };
    portrait.addEventListener('change', () => { showTurn(); layout(); });
    showTurn();
  }

  // ----- storage -----

  // A value kept in the browser's storage. Storage that is full or blocked
  // is said once, on the page; the book reads on without it.
  let storageTold = false;
  function keepSetting(key, value) {
    try {
      localStorage.setItem(key, value);
      return true;
    } catch (e) {
      tellStorageFailed();
      return false;
    }
  }
  function tellStorageFailed() {
    if (storageTold) return;
    storageTold = true;
    const notice = document.getElementById('quire-notice');
    notice.textContent = 'This browser keeps nothing for this page (its storage is full or blocked): ' +
      'reading positions and settings last only until the page is closed.';
    notice.hidden = false;
  }

  // ----- files, printing and the end -----

  function bookPath() { return '/book/' + bookName; }
  function positionsPath() { return '/book/' + positionsName; }

  // The book's identity: its name and its trailing sum (the file's last
  // four bytes), so that two books of one name, which share the storage of
  // file:// pages or of one web site, keep positions of their own.
  // The sum is taken from the book's bytes as they go to the reader, so
  // that the book is not read whole a second time.
  let bookSum = '00000000';
  function takeBookSum(bytes) {
    const at = bytes.length - 4;
    const sum = at < 0 ? 0 : (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
    bookSum = sum.toString(16).padStart(8, '0');
  }
  function storageKey() {
    return 'quire:' + positionsName + ':' + bookSum;
  }

  function download(path) {
    const bytes = FS.readFile(path);
    const name = path.split('/').pop();
    test.downloads.push({ name: name, text: toText(bytes) });
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(() => { URL.revokeObjectURL(url); a.remove(); }, 5000);
  }

  // Files the reader has written and closed: the reading positions go to
  // localStorage, swap files stay, any other file is the user's and is
  // downloaded.
  function takeWrittenFiles() {
    for (const path of Array.from(closed)) {
      closed.delete(path);
      let exists = false;
      try { exists = FS.analyzePath(path).exists; } catch (e) { exists = false; }
      if (!exists || path.startsWith('/swap/') || path === '/book/' + bookName) continue;
      if (positionsName && path === positionsPath()) {
        keepSetting(storageKey(), encode64(FS.readFile(path)));
      } else {
        download(path);
      }
    }
  }

  function showPrintout(pages) {
    printout.textContent = '';
    for (const p of pages) {
      const pre = document.createElement('pre');
      pre.className = 'page';
      pre.textContent = p;
      printout.appendChild(pre);
    }
    test.prints.push(pages.join('\f'));
    setTimeout(() => window.print(), 0);
  }

  function screenText() {
    const texts = rowTexts.map((r) => r.replace(/\s+$/, ''));
    while (texts.length && !texts[texts.length - 1]) texts.pop();
    return texts.join('\n');
  }

  // Ctrl-P, the browser's own way to print, prints the screen's text; so
  // does the browser's menu when the reader has printed nothing for it.
  function printScreen() { showPrintout([screenText()]); }
  window.addEventListener('beforeprint', () => {
    if (printout.childElementCount) return;
    const pre = document.createElement('pre');
    pre.className = 'page';
    pre.textContent = screenText();
    printout.appendChild(pre);
  });
  window.addEventListener('afterprint', () => { printout.textContent = ''; });

  function openPrintDialog() {
    const bytes = printBytes;
    printBytes = [];
    // Lines end with CR LF; a form feed ends a page.
    let pages = [];
    let line = [];
    let page = [];
    for (const b of bytes) {
      if (b === 13) continue;
      if (b === 10) { page.push(toText(line)); line = []; continue; }
      if (b === 12) { if (line.length) page.push(toText(line)); line = []; pages.push(page.join('\n')); page = []; continue; }
      line.push(b);
    }
    if (line.length) page.push(toText(line));
    if (page.length) pages.push(page.join('\n'));
    pages = pages.filter((p, i) => p.length || i < pages.length - 1);
    showPrintout(pages);
  }

  // Said on the page itself, for when the screen cannot be drawn.
  function sayOnPage(text) {
    loadingText.textContent = text;
    loadingText.hidden = false;
  }

  function endScreen(code, message) {
    ended = true;
    loadingText.hidden = true;
    test.ended = { code: code, message: message };
    const blank = new Uint8Array(COLUMNS * ROWS * 2);
    for (let i = 0; i < COLUMNS * ROWS; ++i) { blank[2 * i] = 32; blank[2 * i + 1] = 7; }
    const put = (row, text) => {
      const bytes = Array.from(text.slice(0, COLUMNS)).map((c) => {
        const u = c.codePointAt(0);
        const b = Module._quire_unicode_to_cp437 ? Module._quire_unicode_to_cp437(u) : u < 127 ? u : 63;
        return b > 0 ? b : 63;
      });
      const start = (row - 1) * COLUMNS + Math.floor((COLUMNS - bytes.length) / 2);
      bytes.forEach((b, i) => { blank[2 * (start + i)] = b; });
    };
    put(12, END_TEXT);
    if (message) put(14, message.split('\n')[0]);
    cursor.visible = false;
    show(blank);
  }

  // Closing the tab or reloading is how a page is left: the open chapter's
  // position is kept then, and whenever the page is hidden (a phone may
  // end a hidden page without another event).
  function keepPosition() {
    if (ended || !Module._quire_keep_position) return;
    if (Module._quire_keep_position()) takeWrittenFiles();
  }
  window.addEventListener('pagehide', keepPosition);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepPosition();
  });

  const host = {
    present(newCells, column, row, visible, start, end) {
      if (ended) return;
      Object.assign(cursor, { column: column, row: row, visible: !!visible, start: start, end: end });
      show(new Uint8Array(newCells));
    },
    nextEvent(heap, at) {
      if (!events.length) return 0;
      const e = events.shift();
      for (let i = 0; i < e.length; ++i) heap[at + i] = e[i];
      return e[0];
    },
    idle(waiting) {
      takeWrittenFiles();
      if (waiting && printBytes.length) openPrintDialog();
    },
    discardKeys() { events = events.filter((e) => e[0] !== EV_KEY); },
    waitForInput: waitForInput,
    print(bytes) { for (const b of bytes) printBytes.push(b); },
    getFont() { return font; },
    setFont(patterns) { font = new Uint8Array(patterns); render(); },
    bookPath: bookPath,
    // The address's chapter (BOOK.html#2, #0002, #$2, #+3) goes to the
    // reader as its argument, which reads it as a number its own way.
    argument() {
      let text = '';
      try { text = decodeURIComponent(location.hash.slice(1)); } catch (e) { text = ''; }
      return /^[0-9A-Za-z$+-]{1,16}$/.test(text) ? text : '';
    },
    positionsFile(name) {
      positionsName = name;
      let kept = null;
      try { kept = localStorage.getItem(storageKey()); } catch (e) { kept = null; }
      if (kept === null) return;
      // Only a whole table as the reader wrote it is put back; anything
      // else (not base64, cut short, empty) is thrown away, and the book
      // starts without positions rather than failing to open.
      let table = null;
      try { table = decode64(kept); } catch (e) { table = null; }
      if (table && table.length === POSITIONS_SIZE) {
        FS.writeFile(positionsPath(), table);
      } else {
        try { localStorage.removeItem(storageKey()); } catch (e) { /* no storage */ }
      }
    },
    ended(code, message) {
      takeWrittenFiles();
      if (printBytes.length) openPrintDialog();
      endScreen(code, message);
    },
  };

  window.Module = {
    quireHost: host,
    preRun: [function () {
      FS.mkdir('/book');
      FS.mkdir('/swap');
      // The reader starts once the book's bytes are there.
      addRunDependency('quire-book');
      bookFile.then((bytes) => {
        takeBookSum(bytes);
        // (The file takes the bytes over: nothing else keeps them.)
        FS.writeFile('/book/' + bookName, bytes, { canOwn: true });
        removeRunDependency('quire-book');
      }, () => endScreen(1, DAMAGED_TEXT));
      // The file system's own calls are watched for files written.
      const write = FS.write;
      FS.write = function (stream) {
        if (stream.path) written.add(stream.path);
        return write.apply(this, arguments);
      };
      const close = FS.close;
      FS.close = function (stream) {
        const path = stream.path;
        const result = close.apply(this, arguments);
        if (path && written.delete(path)) closed.add(path);
        return result;
      };
      const rename = FS.rename;
      FS.rename = function (from, to) {
        const result = rename.apply(this, arguments);
        const a = PATH.normalize(FS.cwd() === '/' || from.startsWith('/') ? from : FS.cwd() + '/' + from);
        const b = PATH.normalize(FS.cwd() === '/' || to.startsWith('/') ? to : FS.cwd() + '/' + to);
        if (written.delete(a)) written.add(b);
        if (closed.delete(a)) closed.add(b);
        return result;
      };
    }],
    // The WebAssembly is in the page, compressed, as base64: it is decoded
    // and compiled as soon as the page's script runs, rather than fetched,
    // so that the page asks for nothing.
    instantiateWasm(imports, receive) {
      readerCode
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => endScreen(1, 'quire: ' + e));
      return {};
    },
    onRuntimeInitialized() {
      glyphText = [];
      for (let b = 0; b < 256; ++b) glyphText.push(b === 0 ? ' ' : String.fromCodePoint(Module._quire_cp437_to_unicode(b)));
      rowTexts = new Array(ROWS).fill('');
      updateText();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => endScreen(1, 'quire: ' + what),
  };

  setUpTouchBar();
  // A click on the screen gives the reader the focus back, but for a
  // selection of its text.
  screenBox.addEventListener('click', () => { if (!String(window.getSelection())) focusReader(); });
})();
