// The title screen as the browser shows it, pixel for pixel: a screenshot of
// the canvas at scale 1 compared with the image this test draws itself from
// the cells the page exposes, the PC's sixteen colours and the font's
// bitmaps: the built-in font for the handbook, the book's own font (every
// glyph upside down) for a book that carries one, made with quire-bind --web.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const t = require('./common');
const books = require('./books');

const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// An 8-bit RGB or RGBA PNG, not interlaced, as RGB triples.
function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) t.fail('a PNG this test does not read');
      channels = body[9] === 6 ? 4 : body[9] === 2 ? 3 : 0;
      if (!channels) t.fail('PNG colour type ' + body[9]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) for (let c = 0; c < 3; ++c) out[(y * width + x) * 3 + c] = line[x * channels + c];
    previous = line;
  }
  return { width, height, rgb: out };
}

// The screen drawn from its cells: glyph rows, most significant bit left.
function expectedImage(cells, font) {
  const out = Buffer.alloc(640 * 400 * 3);
  for (let i = 0; i < 2000; ++i) {
    const ch = cells[2 * i];
    const attr = cells[2 * i + 1];
    const fg = PALETTE[attr & 15];
    const bg = PALETTE[(attr >> 4) & 7];
    const cx = (i % 80) * 8;
    const cy = Math.floor(i / 80) * 16;
    for (let y = 0; y < 16; ++y) {
      for (let x = 0; x < 8; ++x) {
        const c = font[ch * 16 + y] & (0x80 >> x) ? fg : bg;
        const at = ((cy + y) * 640 + cx + x) * 3;
        out[at] = c[0]; out[at + 1] = c[1]; out[at + 2] = c[2];
      }
    }
  }
  return out;
}

async function compareTitle(browser, html, font, what, waitText) {
  const opened = await t.open(browser, html, { viewport: { width: 800, height: 600 } });
  const { page } = opened;
  await t.waitFor(page, waitText);
  await new Promise((r) => setTimeout(r, 300));
  const state = await page.evaluate(() => ({ cells: window.quireTest.cells(), cursor: window.quireTest.cursor(), scale: window.quireTest.scale() }));
  if (state.scale !== 1) t.fail('the screen is at scale ' + state.scale + ' in 800x600');
  if (state.cursor.visible) t.fail('the cursor shows on the title screen');
  if (state.cells.some((v, i) => i % 2 === 1 && (v & 0x80))) t.fail('the title screen blinks; this test expects it still');
  const canvas = await page.$('#quire-canvas');
  const shot = decodePng(await canvas.screenshot({ type: 'png' }));
  if (shot.width !== 640 || shot.height !== 400) t.fail('the canvas shows as ' + shot.width + 'x' + shot.height);
  const expected = expectedImage(state.cells, font);
  let differing = 0;
  let first = -1;
  for (let p = 0; p < 640 * 400; ++p) {
    if (shot.rgb[3 * p] !== expected[3 * p] || shot.rgb[3 * p + 1] !== expected[3 * p + 1] || shot.rgb[3 * p + 2] !== expected[3 * p + 2]) {
      if (first < 0) first = p;
      ++differing;
    }
  }
  if (differing) t.fail(what + ': ' + differing + ' pixels differ, the first at ' + (first % 640) + ',' + Math.floor(first / 640));
  t.expectNoRequests(opened);
  t.ok(what + ': all 256000 pixels as drawn from the cells and the font');
  await page.close();
  return state.cells;
}

t.run(async (browser) => {
  await compareTitle(browser, t.handbookHtml, books.builtinFont(), 'the handbook with the built-in font', 'Enter to Choose.');
  const dir = t.scratchDir();
  const html = books.smallWebEdition(dir, true, path.join(dir, 'fontbook.html'));
  await compareTitle(browser, html, books.upsideDownFont(), 'a book with its own font', 'Enter to Choose.');
  fs.rmSync(dir, { recursive: true, force: true });
});
