// The page in a real browser (Debian's chromium driven by playwright-core):
// the machine typed into through its terminal pane and its screen, its
// canvas read pixel by pixel, its card kept across a reload, files put on
// and taken off, the same session on the PC program for comparison, and
// the server that serves the page keeping to its folders.
//   node --test tests/web/     (WEB_BUILD, ONDRAVEL and CHROMIUM say where things are)
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {get} from 'node:http';
import {tmpdir} from 'node:os';
import {join, relative, sep} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from '../../tools/serve-web.mjs';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const webBuild = process.env.WEB_BUILD || join(repo, 'build-web');
const native = process.env.ONDRAVEL || join(repo, 'build', 'ondravel');
const fixtures = fileURLToPath(new URL('fixtures', import.meta.url));

let server, browser, base;

before(async () => {
  server = await serve(webBuild, 0, {'/fixtures/': fixtures});
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium'});
});

after(async () => {
  await browser?.close();
  server?.close();
});

// ---- driving the page ------------------------------------------------------------------

async function openPage(context, query = '') {
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  page.on('pageerror', e => assert.fail(`the page threw: ${e.message}`));
  await page.goto(`${base}/${query}`);
  return started(page);
}

// The page loaded (or reloaded) and its machine waiting at the prompt.
async function started(page) {
  await page.waitForFunction(() => document.body.dataset.ready);
  // What the machine sends from now on, as text (bytes as Latin-1).
  await page.evaluate(() => {
    const term = window.ondravel.term, write = term.write.bind(term);
    window.sent = '';
    term.write = bytes => {
      window.sent += String.fromCharCode(...bytes);
      write(bytes);
    };
  });
  // Up at the prompt, after the banner and any program run at power-up.
  await page.waitForFunction(() => {
    const buffer = window.ondravel.term.buffer.active;
    let last = '';
    for (let i = 0; i < buffer.length; i++) last = buffer.getLine(i).translateToString(true).trim() || last;
    return last === '>';
  });
  return page;
}

const lines = page => page.evaluate(() => {
  const buffer = window.ondravel.term.buffer.active, out = [];
  for (let i = 0; i < buffer.length; i++) out.push(buffer.getLine(i).translateToString(true).trimEnd());
  while (out.length && out[out.length - 1] === '') out.pop();
  return out;
});

const sentSoFar = page => page.evaluate(() => window.sent.length);

// Waits until what the machine sent after `from` ends with its prompt.
async function waitForPrompt(page, from) {
  await page.waitForFunction(from => window.sent.length > from && window.sent.endsWith('> '), from).catch(async e => {
    throw new Error(`no prompt came; the terminal shows:\n${(await lines(page)).join('\n')}`, {cause: e});
  });
}

// Types a line into the terminal pane as a person would, once the machine
// waits at its prompt (it drops what is typed ahead of the prompt), and
// waits for the prompt to come back unless told not to.
async function enter(page, line, {wait = true} = {}) {
  const from = await sentSoFar(page);
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  if (wait) await waitForPrompt(page, from);
}

// The PS/2 keyboard is keys, not characters: shifted characters are typed
// with the shift key held, as on a US keyboard.
const shifted = {'"': "'", '!': '1', '$': '4', '(': '9', ')': '0', '+': '=', ':': ';', '*': '8', '<': ',', '>': '.'};
async function typeOnScreen(page, text) {
  await page.click('#screen');
  for (const ch of text) {
    if (ch === '\n') await page.keyboard.press('Enter');
    else if (/[A-Z]/.test(ch)) await page.keyboard.press(`Shift+Key${ch}`);
    else if (shifted[ch]) await page.keyboard.press(`Shift+${shifted[ch]}`);
    else await page.keyboard.press(ch === ' ' ? 'Space' : ch);
  }
}

// The canvas as the page shows it: 1 for a lit pixel, 0 for a dark one.
const canvasPixels = page => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const lit = [];
  for (let i = 0; i < data.length; i += 4) lit.push(data[i] > 128 ? 1 : 0);
  return {width: canvas.width, height: canvas.height, lit};
});

// Waits for the next frames to be drawn.
const drawn = page => page.evaluate(() => new Promise(ok => requestAnimationFrame(() => requestAnimationFrame(ok))));

// The same lines typed into the PC program (piped, fast clock) on a card of its own.
function onThePC(session) {
  const card = mkdtempSync(join(tmpdir(), 'ov-web-'));
  const run = spawnSync(native, ['--fast', '--card', card], {input: session.join('\n') + '\n'});
  const files = name => readFileSync(join(card, name));
  // As a terminal shows it: a carriage return goes back to the start of the line.
  const shown = line => line.split('\r').reduce((text, part) => part + text.slice(part.length), '');
  const out = run.stdout.toString('latin1').split('\n').map(l => shown(l).trimEnd());
  while (out.length && out[out.length - 1] === '') out.pop();
  return {out, files, done: () => rmSync(card, {recursive: true})};
}

// ---- the tests ----------------------------------------------------------------------------

// Both builds: the one whose calls suspend (this browser's), and the one
// rewritten by Asyncify for browsers without that.
for (const engine of ['jspi', 'asyncify']) describe(`the page is the machine (the ${engine} build)`, () => {
  const open = (context, query = '') => openPage(context, `?engine=${engine}${query}`);

  test('a session typed into the terminal pane reads as it does on the PC, messages and all', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    assert.equal(await page.getAttribute('body', 'data-engine'), engine);
    const session = ['10 FOR I = 1 TO 3', '20 PRINT I * I;', '30 NEXT', 'RUN', 'LIST', 'PRINT 1 / 0', 'GOTO 99',
                     'PRINT "OV.VRES"; OV.VRES', 'FILES'];
    for (const line of session) await enter(page, line);
    const pc = onThePC(session);
    pc.done();
    assert.deepEqual(await lines(page), pc.out);
    await context.close();
  });

  test('keys typed on the screen reach the machine through its PS/2 keyboard', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    await enter(page, 'CLS');
    const from = await sentSoFar(page);
    await typeOnScreen(page, 'PRINT "Hi" + CHR$(33); 6 * 7\n');
    await waitForPrompt(page, from);
    const shown = await lines(page);
    assert.ok(shown.includes('> PRINT "Hi" + CHR$(33); 6 * 7'), shown.join('\n'));
    assert.ok(shown.includes('Hi! 42'), shown.join('\n'));
    // ... and on the screen: after CLS, text in the top lines only.
    await drawn(page);
    const {width, lit} = await canvasPixels(page);
    const litInRows = (from, to) => lit.slice(from * width, to * width).reduce((a, b) => a + b, 0);
    assert.ok(litInRows(0, 24) > 100, 'the two lines of text are on the canvas');
    assert.equal(litInRows(100, 432), 0);
    await context.close();
  });

  test('pastes are typed a line at a time, into the terminal and onto the screen; Backspace erases', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    let from = await sentSoFar(page);
    await page.evaluate(() => window.ondravel.term.paste('10 A = 6\r20 B = 7\r30 PRINT A * B\rRUN\r'));
    await page.waitForFunction(from => window.sent.slice(from).includes(' 42\r\n> '), from);
    from = await sentSoFar(page);
    await page.click('#screen');
    await page.evaluate(() => {
      const clip = new DataTransfer();
      clip.setData('text/plain', '40 PRINT "Pasted"; A + B\nRUN\n');
      document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: clip, bubbles: true}));
    });
    await page.waitForFunction(from => window.sent.slice(from).includes('Pasted 13\r\n> '), from);
    await enter(page, 'PRINT 12\b3');
    assert.deepEqual((await lines(page)).slice(-3), ['> PRINT 13', ' 13', '>']);
    from = await sentSoFar(page);
    await enter(page, 'PRINT ASC(INPUT$(1, #0))', {wait: false});
    await page.keyboard.press('Backspace');
    await waitForPrompt(page, from);
    assert.equal((await lines(page)).at(-2), ' 8', 'the erase key is Backspace, as from the PC program\'s terminal');
    await context.close();
  });

  test('LINE and CIRCLE draw on the canvas, in VGA and after switching to composite', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    const check = async (width, height) => {
      await enter(page, 'CLS : LINE (10, 20)-(200, 20) : CIRCLE (150, 100), 50 : PAUSE 100');
      await drawn(page);
      const shot = await canvasPixels(page);
      assert.deepEqual([shot.width, shot.height], [width, height]);
      const at = (x, y) => shot.lit[y * width + x];
      assert.deepEqual([at(10, 20), at(105, 20), at(200, 20), at(201, 20), at(105, 21)], [1, 1, 1, 0, 0], 'the line');
      assert.deepEqual([at(200, 100), at(100, 100), at(150, 50), at(150, 150)], [1, 1, 1, 1], 'the circle');
      assert.deepEqual([at(150, 100), at(180, 100), at(205, 100)], [0, 0, 0], 'inside and outside it');
    };
    await check(480, 432);
    const from = await sentSoFar(page);
    await page.click('#video');
    await waitForPrompt(page, from);
    await check(304, 216);
    assert.equal(await page.textContent('#video'), 'Switch to VGA');
    await context.close();
  });

  test('Ctrl-C in the terminal stops a running loop, and the page answers while it runs', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    await enter(page, '10 N = N + 1 : GOTO 10');
    await enter(page, 'RUN', {wait: false});
    await page.waitForTimeout(300);
    // The page's own timers and frames still run while the machine is busy.
    await page.evaluate(() => new Promise(ok => setTimeout(ok, 0)));
    await drawn(page);
    const from = await sentSoFar(page);
    await page.keyboard.press('Control+C');
    await waitForPrompt(page, from);
    await enter(page, 'PRINT N > 1000');
    assert.equal((await lines(page)).at(-2), ' 1');
    await context.close();
  });
});

const open = openPage;

describe('the card lives in the browser', () => {
  test('a saved program is there after a reload, and comes off the card byte for byte as the PC writes it', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    const session = ['10 PRINT "SAVED IN THE PAGE"', '20 REM  spaces   kept', 'SAVE "PROG"',
                     'CLS : CIRCLE (100, 100), 50, 1, F : LINE (0, 0)-(479, 431) : SAVEBMP "PIC"'];
    for (const line of session) await enter(page, line);
    await page.waitForFunction(() => document.querySelectorAll('#card-files a').length === 2);
    await page.reload();
    await started(page);
    await enter(page, 'LOAD "PROG"');
    await enter(page, 'RUN');
    assert.equal((await lines(page)).at(-2), 'SAVED IN THE PAGE');

    const pc = onThePC(session);
    for (const name of ['PROG.BAS', 'PIC.BMP']) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#card-files a >> text=${name}`)]);
      assert.equal(download.suggestedFilename(), name);
      assert.deepEqual(readFileSync(await download.path()), pc.files(name), name);
    }
    pc.done();
    await context.close();
  });

  test('a second tab of the page gets a card of its own and leaves the first one\'s alone', async () => {
    const context = await browser.newContext();
    const first = await open(context);
    await enter(first, '10 PRINT "FIRST"');
    await enter(first, 'SAVE "ONE"');
    const second = await open(context);
    const said = await second.$$eval('#messages li', items => items.map(li => li.textContent));
    assert.match(said.join('\n'), /The card is in use in another tab of this page/);
    await enter(second, 'FILES');
    assert.ok(!(await lines(second)).some(l => l.includes('ONE.BAS')), 'the second tab does not see the first one\'s card');
    await enter(second, 'SAVE "TWO"');
    await second.close();
    await first.reload();
    await started(first);
    await enter(first, 'FILES');
    const listing = (await lines(first)).join('\n');
    assert.match(listing, /ONE\.BAS/);
    assert.doesNotMatch(listing, /TWO\.BAS/);
    await context.close();
  });

  test('files put on the card: 8.3 names only, nothing too large, any bytes', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    const messages = () => page.$$eval('#messages li', items => items.map(li => li.textContent));
    const put = files => page.setInputFiles('#upload', files);
    const junk = Buffer.alloc(4000);
    for (let i = 0; i < junk.length; i++) junk[i] = (i * 7919 + 13) & 255;

    await put([{name: 'Long file name.bas', mimeType: 'text/plain', buffer: Buffer.from('10 PRINT 1\n')},
               {name: 'NOTES.TEXT', mimeType: 'text/plain', buffer: Buffer.from('x')}]);
    await page.waitForFunction(() => document.querySelectorAll('#messages li').length >= 2);
    const refused = await messages();
    assert.match(refused[0], /^"Long file name.bas" is not an 8\.3 name .*: it is not put on the card$/);
    assert.match(refused[1], /^"NOTES.TEXT" is not an 8\.3 name/);
    // The page's own handle on the card takes no name that leads out of the card's folder.
    const putBy = name => page.evaluate(name => {
      try {
        return `put as ${window.ondravel.machine.putFile(name, new Uint8Array([49]))}`;
      } catch (e) {
        return e.message;
      }
    }, name);
    for (const name of ['../OUT.BAS', 'SUB/IN.BAS', '/OUT.BAS', '..', '.'])
      assert.match(await putBy(name), /is not an 8\.3 name/, name);

    await put([{name: 'HUGE.DAT', mimeType: 'application/octet-stream', buffer: Buffer.alloc(17 * 1024 * 1024)}]);
    await page.waitForFunction(() => document.querySelectorAll('#messages li').length >= 3);
    assert.match((await messages())[2], /^HUGE\.DAT is too large for the card here/);

    await put([{name: 'junk.bin', mimeType: 'application/octet-stream', buffer: junk},
               {name: 'hello.bas', mimeType: 'text/plain', buffer: Buffer.from('10 PRINT "UPLOADED"\r\n')}]);
    await page.waitForFunction(() => document.querySelectorAll('#card-files a').length === 2);
    assert.deepEqual((await messages()).slice(3), ['JUNK.BIN is on the card (4000 bytes)', 'HELLO.BAS is on the card (21 bytes)']);
    await enter(page, 'RUN "HELLO"');
    assert.equal((await lines(page)).at(-2), 'UPLOADED');
    // Binary data read as a program or as a file does the machine no harm.
    await enter(page, 'LOAD "JUNK.BIN"');
    await enter(page, 'OPEN "JUNK.BIN" FOR INPUT AS #1 : A$ = INPUT$(255, #1) : CLOSE #1 : PRINT LEN(A$)');
    await enter(page, 'PRINT 2 + 2');
    assert.equal((await lines(page)).at(-2), ' 4');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#card-files a >> text=JUNK.BIN')]);
    assert.deepEqual(readFileSync(await download.path()), junk);
    await context.close();
  });
});

describe('a program to run at power-up', () => {
  test('?run= with a program on this site runs it, as PROGRAM.BAS on the PC', async () => {
    const context = await browser.newContext();
    const page = await open(context, '?run=fixtures/HELLO.BAS');
    const shown = await lines(page);
    assert.ok(shown.includes('HELLO FROM THE SITE'), shown.join('\n'));
    await context.close();
  });

  test('?run= with another site\'s program, or none there, says why, and the machine starts all the same', async () => {
    const elsewhere = `http://localhost:${server.address().port}/fixtures/HELLO.BAS`;
    const cases = [
      [elsewhere, `Not run: ${elsewhere} is not on this site: only programs from ${base} are run`],
      ['fixtures/NONE.BAS', 'Not run: /fixtures/NONE.BAS: 404 Not Found'],
    ];
    for (const [url, why] of cases) {
      const context = await browser.newContext();
      const page = await open(context, `?run=${encodeURIComponent(url)}`);
      const said = await page.$$eval('#messages li', items => items.map(li => li.textContent));
      assert.deepEqual(said, [why]);
      await enter(page, 'PRINT 1 + 1');
      assert.equal((await lines(page)).at(-2), ' 2');
      await context.close();
    }
  });
});

describe('the page\'s server', () => {
  // The path goes to the server as written here, dots and escapes and all.
  const status = (port, path) => new Promise((ok, fail) => {
    get({host: '127.0.0.1', port, path}, response => {
      response.resume();
      response.on('end', () => ok(response.statusCode));
    }).on('error', fail);
  });
  // Files that are there, beside the folders served, reached by escaped slashes.
  const outside = [join(repo, 'package.json'), join(fixtures, '..', 'page.test.mjs')];
  const escaped = path => path.split(sep).join('%2f');

  test('make web-serve\'s server serves the build folder and nothing beside it; a broken address does it no harm', async () => {
    assert.ok(existsSync(outside[0]), outside[0]);
    // A process of its own, as make web-serve runs it: were it to fall over, the test would see it refused.
    const child = spawn(process.execPath, [join(repo, 'tools', 'serve-web.mjs'), webBuild, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
    try {
      const port = await new Promise((ok, fail) => {
        child.stdout.once('data', text => ok(Number(/127\.0\.0\.1:(\d+)/.exec(text)[1])));
        child.once('exit', code => fail(new Error(`serve-web ended (${code})`)));
      });
      const up = escaped(relative(webBuild, outside[0]));
      const cases = [['/', 200], ['/index.html', 200], [`/${up}`, 404], [`/${up.replaceAll('.', '%2e')}`, 404],
                     ['/%E0%A4%A', 400], ['/%00', 404], ['/ondravel.wasm', 200]];
      for (const [path, want] of cases) assert.equal(await status(port, path), want, path);
    } finally {
      child.kill();
    }
  });

  test('a folder mapped beside the build folder keeps to itself too', async () => {
    assert.ok(existsSync(outside[1]), outside[1]);
    const port = server.address().port;
    const cases = [['/fixtures/HELLO.BAS', 200], ['/fixtures/..%2fpage.test.mjs', 404],
                   ['/fixtures/%2e%2e%2fpage.test.mjs', 404]];
    for (const [path, want] of cases) assert.equal(await status(port, path), want, path);
  });
});
