// The page: the screen on a canvas that takes the PC keyboard as the PS/2
// keyboard (and pasted text, typed on its keys), the terminal pane as the
// USB console, the buttons, and the card (put files on it, take them off).
// window.ondravel gives tests and the curious the same handles.
import {fetchProgram, LARGEST_FILE, startMachine} from './machine.js';
import {hidUsage} from './keys.js';

const $ = id => document.getElementById(id);
const messages = $('messages');

function say(text, kind = 'note') {
  const line = document.createElement('li');
  line.textContent = text;
  line.className = kind;
  messages.append(line);
  while (messages.children.length > 6) messages.firstChild.remove();
}

// ---- the terminal pane -------------------------------------------------------------
const term = new Terminal({cols: 80, rows: 32, scrollback: 5000, fontSize: 14, cursorBlink: true,
                           fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace'});
term.open($('terminal'));

// ---- the screen ----------------------------------------------------------------------
const canvas = $('screen');
const context = canvas.getContext('2d');
let image = null, shown = null;

function fit(width, height) {
  canvas.width = width;
  canvas.height = height;
  const scale = width === 480 ? 2 : 3;   // VGA twice its size, composite three times: square pixels
  canvas.style.width = `${width * scale}px`;
  canvas.style.height = `${height * scale}px`;
  image = context.createImageData(width, height);
  shown = null;
}

function same(a, b) {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// Drawn only when the frame buffer changed, and only while the tab is seen.
function draw(machine) {
  const screen = machine.screen();
  if (screen) {
    const {width, height, words} = screen;
    if (!image || width !== canvas.width || height !== canvas.height) fit(width, height);
    if (!shown || !same(words, shown)) {
      shown = words.slice();
      const pixels = new Uint32Array(image.data.buffer);
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const lit = (shown[y * 15 + (x >> 5)] >>> (31 - (x & 31))) & 1;
          pixels[y * width + x] = lit ? 0xFFFFFFFF : 0xFF000000;
        }
      }
      context.putImageData(image, 0, 0);
    }
  }
  requestAnimationFrame(() => draw(machine));
}

// ---- the card panel -------------------------------------------------------------------
function listCard(machine) {
  const list = $('card-files');
  list.replaceChildren();
  const files = machine.cardFiles();
  for (const file of files) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = file.path;
    link.title = `Take ${file.path} off the card`;
    link.addEventListener('click', event => {
      event.preventDefault();
      download(machine, file);
    });
    item.append(link, ` ${file.size} bytes`);
    list.append(item);
  }
  $('card-empty').hidden = files.length > 0;
}

function download(machine, file) {
  let data;
  try {
    data = machine.readFile(file.host);
  } catch (e) {
    return say(`${file.path} could not be read: ${e.message || e}`, 'trouble');
  }
  const url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
  const a = document.createElement('a');
  a.href = url;
  a.download = file.path.split('\\').pop();
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function upload(machine, files) {
  for (const file of files) {
    try {
      if (file.size > LARGEST_FILE) throw new Error(`${file.name} is too large for the card here (${file.size} bytes; at most ${LARGEST_FILE})`);
      const data = new Uint8Array(await file.arrayBuffer());
      const card = machine.putFile(file.name, data);
      say(`${card} is on the card (${data.length} bytes)`);
    } catch (e) {
      say(e.message || String(e), 'trouble');
    }
  }
  listCard(machine);
}

// ---- start ----------------------------------------------------------------------------------
async function main() {
  const params = new URLSearchParams(location.search);
  const composite = params.get('video') === 'composite';
  let program = null;
  if (params.has('run')) {
    try {
      program = await fetchProgram(params.get('run'));
      say(`Running ${params.get('run')} at power-up`);
    } catch (e) {
      say(`Not run: ${e.message || e}`, 'trouble');
    }
  }
  let machine = null;
  machine = await startMachine({
    composite, program, engine: params.get('engine') || undefined,
    output: bytes => term.write(bytes),
    message: text => say(text, 'trouble'),
    cardChanged: () => machine && listCard(machine),
  });

  term.onData(text => machine.type(text));
  term.onBinary(text => machine.type(text));

  // Keys typed on the screen go to the PS/2 keyboard, held keys let go when it loses the focus.
  const held = new Set();
  const letGo = () => {
    for (const usage of held) machine.key(usage, false);
    held.clear();
  };
  canvas.addEventListener('keydown', event => {
    const usage = hidUsage(event.code);
    if (!usage) return;
    if (event.code === 'KeyV' && (event.ctrlKey || event.metaKey)) return;   // the browser's paste, below
    event.preventDefault();
    held.add(usage);
    machine.key(usage, true);
  });
  canvas.addEventListener('keyup', event => {
    const usage = hidUsage(event.code);
    if (!usage) return;
    event.preventDefault();
    held.delete(usage);
    machine.key(usage, false);
  });
  canvas.addEventListener('blur', letGo);
  // Text pasted on the screen is typed on its keys, as into the PC program's window.
  document.addEventListener('paste', event => {
    if (document.activeElement !== canvas) return;
    event.preventDefault();
    letGo();
    machine.paste(event.clipboardData.getData('text'));
  });
  canvas.addEventListener('mousedown', () => canvas.focus());

  const video = $('video');
  const label = () => (video.textContent = machine.composite ? 'Switch to VGA' : 'Switch to composite');
  label();
  video.addEventListener('click', () => {
    machine.powerCycle(!machine.composite);
    label();
  });
  $('reset').addEventListener('click', () => machine.powerCycle(machine.composite));
  $('upload').addEventListener('change', event => {
    upload(machine, [...event.target.files]);
    event.target.value = '';
  });

  listCard(machine);
  draw(machine);
  window.ondravel = {machine, term, canvas, say};
  document.body.dataset.engine = machine.engine;
  document.body.dataset.ready = 'yes';
}

main().catch(e => say(`The machine could not start: ${e.message || e}`, 'trouble'));
