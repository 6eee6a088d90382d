// A build step of the web edition: the page every web edition starts from.
// The template gets the host script, the reader's script, its WebAssembly
// (compressed by zlib, as base64), the built-in font and the key table
// (the PC key names, written by key_table.js); the book's name
// and bytes are left for the packager.
// Usage: node assemble_page.js page.html host.js quire-web.js quire-web.wasm font.bin key-table.json OUT.html
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [template, host, reader, wasm, font, keys, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node assemble_page.js page.html host.js quire-web.js quire-web.wasm font.bin key-table.json OUT.html');
  process.exit(2);
}
// A script's text must not end its element early.
const inScript = (text) => text.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--');
const parts = {
  '@QUIRE_FONT@': fs.readFileSync(font).toString('base64'),
  '@QUIRE_WASM@': zlib.deflateSync(fs.readFileSync(wasm), { level: 9 }).toString('base64'),
  '@QUIRE_KEYS@': inScript(JSON.stringify(JSON.parse(fs.readFileSync(keys, 'utf8')))),
  '@QUIRE_HOST@': inScript(fs.readFileSync(host, 'utf8')),
  '@QUIRE_READER@': inScript(fs.readFileSync(reader, 'utf8')),
};
let page = fs.readFileSync(template, 'utf8');
for (const [marker, text] of Object.entries(parts)) {
  const at = page.indexOf(marker);
  if (at < 0) throw new Error(template + ': no ' + marker);
  page = page.slice(0, at) + text + page.slice(at + marker.length);
}
fs.writeFileSync(out, page);
