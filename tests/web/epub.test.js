// The EPUB editions' content documents in the browser: the handbook, the
// book that uses every mark and a DOS program with a book appended, made by
// quire-bind epub, taken out of their
// ZIP container here and each chapter opened from file://. Every document
// parses as XHTML and shows its chapter's text in order (each line of the
// text file, its marks read as the reader reads them); every highlight is
// bold and in the chapter's highlight colour; every note reference leads to
// its footnote, whose link leads back to that reference; at a phone's width
// no line runs out of sight.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const t = require('./common');
const books = require('./books');

const bind = path.join(t.buildDir, 'quire-bind');

// The ZIP's entries, read one local header after another.
function unzip(file, dir) {
  const zip = fs.readFileSync(file);
  const names = [];
  let at = 0;
  while (at + 30 <= zip.length && zip.readUInt32LE(at) === 0x04034b50) {
    const method = zip.readUInt16LE(at + 8);
    const packed = zip.readUInt32LE(at + 18);
    const nameSize = zip.readUInt16LE(at + 26);
    const extraSize = zip.readUInt16LE(at + 28);
    const name = zip.subarray(at + 30, at + 30 + nameSize).toString('utf8');
    const dataAt = at + 30 + nameSize + extraSize;
    const data = zip.subarray(dataAt, dataAt + packed);
    const target = path.join(dir, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, method === 0 ? data : zlib.inflateRawSync(data));
    names.push(name);
    at = dataAt + packed;
  }
  return names;
}

// A text file's lines as the reader shows them, their blanks run together:
// a literal line loses its first tilde and keeps its marks; another line's
// first two bars (at most 30 apart) turn into blanks and its back-quotes go.
function shownLines(textFile) {
  const out = [];
  for (let line of fs.readFileSync(textFile, 'utf8').split('\n')) {
    line = line.replace(/\t/g, '        ');
    if (line.includes('~')) {
      line = line.replace('~', '');
    } else {
      const first = line.indexOf('|');
      if (first >= 0) {
        line = line.slice(0, first) + ' ' + line.slice(first + 1);
        const second = line.indexOf('|', first + 1);
        if (second >= 0 && second - first <= 30) line = line.slice(0, second) + ' ' + line.slice(second + 1);
      }
      line = line.replace(/`/g, '');
    }
    line = line.replace(/\s+/g, ' ').trim();
    if (line) out.push(line);
  }
  return out;
}

// The chapters' text files, in the manifest's order.
function chapterFiles(manifest) {
  const files = [];
  for (const m of fs.readFileSync(manifest, 'utf8').matchAll(/^\s*(file|text)\s*=\s*"([^"]*)"/gm)) {
    files.push(m[1] === 'file' ? path.join(path.dirname(manifest), m[2]) : null);
  }
  return files;
}

async function checkDocument(page, file, lines, name) {
  await page.goto('file://' + file);
  const seen = await page.evaluate(() => {
    const chapter = document.querySelector('section[role="doc-chapter"]');
    const colour = (e) => getComputedStyle(e).color;
    return {
      parseError: !!document.querySelector('parsererror'),
      text: chapter ? chapter.innerText.replace(/\s+/g, ' ') : '',
      highlights: Array.from(document.querySelectorAll('.highlight')).map((e) => ({
        text: e.textContent, weight: getComputedStyle(e).fontWeight, colour: colour(e) })),
      refs: Array.from(document.querySelectorAll('a[role="doc-noteref"]')).map((a) => ({
        id: a.id, href: a.getAttribute('href'), type: a.getAttributeNS('http://www.idpf.org/2007/ops', 'type'),
        weight: getComputedStyle(a).fontWeight })),
    };
  });
  if (seen.parseError) t.fail(name + ': the document does not parse as XHTML');
  let at = 0;
  for (const line of lines) {
    const found = seen.text.indexOf(line, at);
    if (found < 0) t.fail(name + ': "' + line + '" is missing or out of order after:\n' + seen.text.slice(at, at + 300));
    at = found + line.length;
  }
  for (const h of seen.highlights) {
    if (Number(h.weight) < 700) t.fail(name + ': the highlight "' + h.text + '" is not bold');
  }
  for (const ref of seen.refs) {
    if (ref.type !== 'noteref' || Number(ref.weight) < 700) t.fail(name + ': ' + ref.id + ' is no bold noteref');
    // Following the reference shows the note; its link back returns to
    // that reference, which need not be the word's first in the chapter.
    await page.click('#' + ref.id);
    const note = await page.evaluate(() => {
      const target = document.querySelector(':target');
      return target && { tag: target.tagName, type: target.getAttributeNS('http://www.idpf.org/2007/ops', 'type'),
        id: target.id, backs: Array.from(target.querySelectorAll('a[role="doc-backlink"]'), (a) => a.getAttribute('href')) };
    });
    if (!note || note.tag !== 'aside' || note.type !== 'footnote' || '#' + note.id !== ref.href)
      t.fail(name + ': ' + ref.id + ' leads to ' + JSON.stringify(note));
    if (!note.backs.includes('#' + ref.id))
      t.fail(name + ': ' + note.id + ' has no link back to ' + ref.id + ', only to ' + note.backs.join(', '));
    await page.click('#' + note.id + ' a[role="doc-backlink"][href="#' + ref.id + '"]');
    const back = await page.evaluate(() => document.querySelector(':target') && document.querySelector(':target').id);
    if (back !== ref.id) t.fail(name + ': the link back of ' + note.id + ' to ' + ref.id + ' leads to ' + back);
  }
  return seen;
}

// On a phone's narrow screen every line stays in sight: no block is wider
// than the page, where a reading system may cut off what does not fit.
async function checkNarrow(page, file, name) {
  await page.goto('file://' + file);
  const hidden = await page.evaluate(() => Array.from(document.querySelectorAll('body *'))
    .filter((e) => e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).display === 'block')
    .map((e) => e.tagName + ': ' + e.textContent.slice(0, 60)));
  if (hidden.length > 0) t.fail(name + ' at a phone\'s width hides the ends of lines in ' + hidden.join('; '));
}

async function checkEdition(browser, manifest, dir) {
  const epub = path.join(dir, 'book.epub');
  execFileSync(bind, ['epub', manifest, '-o', epub]);
  const names = unzip(epub, path.join(dir, 'unpacked'));
  const page = await browser.newPage();
  const files = chapterFiles(manifest);
  const results = {};
  const documents = [];
  for (let n = 1; n <= files.length; ++n) {
    const name = 'EPUB/chapter-' + String(n).padStart(3, '0') + '.xhtml';
    if (!names.includes(name)) continue;
    const label = path.basename(path.dirname(manifest)) + ' ' + name;
    results[n] = await checkDocument(page, path.join(dir, 'unpacked', name), shownLines(files[n - 1]), label);
    documents.push([path.join(dir, 'unpacked', name), label]);
  }
  await page.setViewport({ width: 360, height: 640 });
  for (const [file, label] of documents) await checkNarrow(page, file, label);
  await page.close();
  return results;
}

t.run(async (browser) => {
  const handbook = await checkEdition(browser, path.join(t.sourceDir, 'samples/handbook/book.toml'), t.scratchDir());
  const chapters = Object.keys(handbook).length;
  if (chapters < 10) t.fail('only ' + chapters + ' handbook chapters were checked');
  const refs = Object.values(handbook).reduce((n, c) => n + c.refs.length, 0);
  if (refs === 0) t.fail('the handbook has no note references');
  t.ok('the handbook: ' + chapters + ' chapters show their text in order, ' + refs + ' notes lead there and back');

  const every = await checkEdition(browser, path.join(t.sourceDir, 'tests/books/every_mark/book.toml'), t.scratchDir());
  if (every[2]) t.fail('the command chapter has a content document');
  const marks = every[1];
  const highlights = marks.highlights.map((h) => h.text + ' ' + h.colour);
  const expected = ['The marks rgb(255, 255, 85)', 'highlight rgb(255, 255, 85)'];
  if (JSON.stringify(highlights) !== JSON.stringify(expected)) t.fail('the highlights: ' + JSON.stringify(highlights));
  const refIds = marks.refs.map((r) => r.id + '>' + r.href);
  if (JSON.stringify(refIds) !== JSON.stringify(['ref-1-1>#note-1', 'ref-2-1>#note-2', 'ref-1-2>#note-1']))
    t.fail('the note references: ' + JSON.stringify(refIds));
  if (every[3].highlights.length !== 0) t.fail('the pictures chapter shows a highlight');
  t.ok('the every-mark book: its chapters in order, the highlights in yellow and bold, three references to two notes');

  // Lines without a blank to break them at, as wide as the screen: a link,
  // a rule, a set-in run, a highlighted heading and a box. At a phone's
  // width each wraps rather than run off the page.
  const wide = t.scratchDir();
  const run = 'x'.repeat(70);
  fs.writeFileSync(path.join(wide, 'wide.txt'), ['Intro.', '',
    'See https://example.org/a/very/long/path/to/some/page/that/goes/on/and/on.html', '',
    '=' .repeat(78), '', '  ' + run, '', '`' + 'Heading'.repeat(11) + '`', '',
    '\u2554' + '\u2550'.repeat(76) + '\u2557', ''].join('\n'));
  fs.writeFileSync(path.join(wide, 'book.toml'), '[[chapter]]\ntitle = "' + 'Title'.repeat(10) + '"\nfile = "wide.txt"\n');
  const wideResults = await checkEdition(browser, path.join(wide, 'book.toml'), wide);
  if (!wideResults[1]) t.fail('the book of wide lines has no chapter');
  t.ok('lines without blanks wrap at a phone\'s width');

  // The DOS book: its chapters are the small book's, read from after the
  // program's load image.
  const dir = t.scratchDir();
  const epub = path.join(dir, 'dosbook.epub');
  execFileSync(bind, ['epub', books.dosBook(dir), '-o', epub]);
  const names = unzip(epub, path.join(dir, 'unpacked'));
  const page = await browser.newPage();
  const dosChapters = [['EPUB/chapter-001.xhtml', ['One', 'The first chapter.', 'Its second line.']],
    ['EPUB/chapter-002.xhtml', ['Two', 'The second chapter.']]];
  for (const [name, lines] of dosChapters) {
    if (!names.includes(name)) t.fail('the DOS book\'s edition lacks ' + name + ': ' + names.join(', '));
    await checkDocument(page, path.join(dir, 'unpacked', name), lines, 'dosbook ' + name);
  }
  await page.goto('file://' + path.join(dir, 'unpacked', 'EPUB/title.xhtml'));
  const title = await page.evaluate(() => document.body.innerText);
  if (!title.includes('S M A L L') || !title.includes('A book of two chapters') || !title.includes('dosbook'))
    t.fail('the DOS book\'s title page: ' + title);
  t.ok('the DOS book: its title page and both chapters, in order');
});
