// Books the browser tests make for themselves: a small book with its own
// screen font, and a DOS program with a book appended, each bound with the
// build's quire-bind and turned into a web edition by quire-bind web.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const t = require('./common');

const bind = path.join(t.buildDir, 'quire-bind');
const webEdition = path.join(t.buildDir, 'quire-web-edition');
const page = path.join(t.buildDir, 'web-reader', 'quire-page.html');

function builtinFont() { return fs.readFileSync(path.join(t.buildDir, 'web-reader', 'builtin-font.bin')); }

// A font unlike the built-in one: every glyph turned upside down.
function upsideDownFont() {
  const font = builtinFont();
  const out = Buffer.alloc(4096);
  for (let g = 0; g < 256; ++g) for (let y = 0; y < 16; ++y) out[g * 16 + y] = font[g * 16 + 15 - y];
  return out;
}

function writeManifest(dir, withFont) {
  fs.writeFileSync(path.join(dir, 'one.txt'), '  The first chapter.\n\n  Its second line.\n');
  fs.writeFileSync(path.join(dir, 'two.txt'), '  The second chapter.\n');
  let toml = 'title_lines = ["S M A L L", "A book of two chapters"]\n';
  if (withFont) {
    fs.writeFileSync(path.join(dir, 'font.psf'), Buffer.concat([Buffer.from([0x36, 0x04, 0x00, 0x10]), upsideDownFont()]));
    toml += 'font = "font.psf"\n';
  }
  toml += '\n[[chapter]]\ntitle = "One"\nfile = "one.txt"\n\n[[chapter]]\ntitle = "Two"\nfile = "two.txt"\n';
  fs.writeFileSync(path.join(dir, 'book.toml'), toml);
  return path.join(dir, 'book.toml');
}

function toWebEdition(bookFile, html) {
  execFileSync(bind, ['web', bookFile, '-o', html, '--page', page]);
  return html;
}

// The small book, bound to the reader (with the font or without).
function smallBook(dir, withFont) {
  const book = path.join(dir, withFont ? 'fontbook' : 'small');
  execFileSync(bind, [writeManifest(dir, withFont), '-o', book]);
  return book;
}

// The small book's web edition in one step, through quire-bind --web; the
// book is named after the HTML file.
function smallWebEdition(dir, withFont, html) {
  execFileSync(bind, [writeManifest(dir, withFont), '--web', '-o', html, '--page', page]);
  return html;
}

// The sum the reader checks: its first 512 bytes and the 512 that end five
// bytes before the stored sum, in the last four bytes.
function storeSum(file) {
  let sum = 0;
  for (let i = 0; i < 512; ++i) sum += file[i];
  for (let i = file.length - 517; i < file.length - 5; ++i) sum += file[i];
  file.writeUInt32LE(sum >>> 0, file.length - 4);
}

// A DOS program of 1024 bytes (an MZ header whose load image is the whole
// program, code that ends at once) with the small book appended. It is bound
// to the program through a stamp in it whose offset is then cleared, so that
// the book is found the way every DOS book is: after the load image.
function dosBook(dir) {
  const program = Buffer.alloc(1024);
  program.write('MZ', 0, 'latin1');
  program.writeUInt16LE(0, 2);   // bytes in the last page: all 512
  program.writeUInt16LE(2, 4);   // pages
  program.writeUInt16LE(2, 8);   // header paragraphs
  Buffer.from([0xb8, 0x00, 0x4c, 0xcd, 0x21]).copy(program, 32);  // mov ax,4c00h; int 21h
  const stampAt = 64;
  program.write('QUIRE:BOOKSTART:', stampAt, 'latin1');
  const exe = path.join(dir, 'program.exe');
  fs.writeFileSync(exe, program);
  const bound = path.join(dir, 'dosbook.exe');
  execFileSync(bind, [writeManifest(dir, false), '--reader', exe, '-o', bound]);
  const file = fs.readFileSync(bound);
  if (file.readUInt32LE(stampAt + 16) !== 1024) t.fail('the DOS book does not start after the program');
  file.writeUInt32LE(0, stampAt + 16);
  storeSum(file);
  fs.writeFileSync(bound, file);
  return bound;
}

// A book whose first chapter has 100 lines, each naming `flavour`, bound straight
// to its web edition at `html`: two of them differ in every line.
function longWebEdition(dir, flavour, html) {
  fs.mkdirSync(dir, { recursive: true });
  const lines = [];
  for (let n = 1; n <= 100; ++n) lines.push('  Line ' + n + ' of the ' + flavour + ' book.');
  fs.writeFileSync(path.join(dir, 'long.txt'), lines.join('\n') + '\n');
  fs.writeFileSync(path.join(dir, 'book.toml'), 'title_lines = ["' + flavour.toUpperCase() + '"]\n\n' +
    '[[chapter]]\ntitle = "Long"\nfile = "long.txt"\n\n[[chapter]]\ntitle = "Short"\ntext = "  Short.\\n"\n');
  execFileSync(bind, [path.join(dir, 'book.toml'), '--web', '-o', html, '--page', page]);
  return html;
}

// The book inside a web edition: its name and its bytes, with the runs of
// zeros the page leaves out put back.
function bookOfPage(html) {
  const text = fs.readFileSync(html, 'latin1');
  const m = /<script type="application\/octet-stream" id="quire-book" data-name="([^"]*)"([^>]*)>([^<]*)</.exec(text);
  if (!m) t.fail(html + ' holds no book');
  const kept = zlib.inflateSync(Buffer.from(m[3], 'base64'));
  const zeros = /data-zeros="([^"]*)"/.exec(m[2]);
  const pieces = [];
  let from = 0;
  let to = 0;
  for (const run of zeros && zeros[1] ? zeros[1].split(' ') : []) {
    const [at, length] = run.split(',').map(Number);
    pieces.push(kept.subarray(from, from + at - to), Buffer.alloc(length));
    from += at - to;
    to = at + length;
  }
  pieces.push(kept.subarray(from));
  return { name: m[1], bytes: Buffer.concat(pieces) };
}

module.exports = { bind, longWebEdition, bookOfPage, builtinFont, upsideDownFont, smallBook, smallWebEdition, dosBook, toWebEdition, storeSum, webEdition, page };
