// Starts the machine in a page and gives the page its few handles on it:
// the card (the browser's store, or a card that lasts only as long as the
// page), a program to run at power-up, the console bytes both ways, the PS/2
// keys, the screen, and the power. The same firmware and board as the PC
// program, built for WebAssembly twice (beside this): ondravel.js for
// browsers whose WebAssembly calls can suspend on a promise (JSPI), and
// ondravel-asyncify.js, rewritten to unwind its own stack, for the others.

export const CARD = '/card';
const PROGRAM = '/run/PROGRAM.BAS';
// The largest file the page puts on the card or fetches to run: far more
// than program memory holds, small enough for the browser's store.
export const LARGEST_FILE = 16 * 1024 * 1024;

const encoder = new TextEncoder();

// A program to run at power-up (?run=URL): only from this page's own site.
export async function fetchProgram(url) {
  let target;
  try {
    target = new URL(url, location.href);
  } catch {
    throw new Error(`"${url}" is not a web address`);
  }
  if (target.origin !== location.origin) throw new Error(`${target.href} is not on this site: only programs from ${location.origin} are run`);
  const response = await fetch(target, {mode: 'same-origin', credentials: 'same-origin'});
  if (!response.ok) throw new Error(`${target.pathname}: ${response.status} ${response.statusText}`);
  const length = Number(response.headers.get('content-length') || 0);
  if (length > LARGEST_FILE) throw new Error(`${target.pathname} is too large to run (${length} bytes)`);
  const data = new Uint8Array(await response.arrayBuffer());
  if (data.length > LARGEST_FILE) throw new Error(`${target.pathname} is too large to run (${data.length} bytes)`);
  return data;
}

// One tab at a time owns the card in the browser's store: two copies
// written back in turn would undo each other's changes. The lock is the
// browser's, held until the tab closes.
function holdTheStore() {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise(answer => {
    navigator.locks.request('ondravel-card', {ifAvailable: true}, lock => {
      answer(lock !== null);
      return lock && new Promise(() => {});
    });
  });
}

export const canSuspend = typeof WebAssembly.Suspending == 'function' && typeof WebAssembly.promising == 'function';

function loadScript(src) {
  return new Promise((ok, fail) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = ok;
    script.onerror = () => fail(new Error(`${src} could not be loaded`));
    document.head.append(script);
  });
}

// The build for this browser, and the set-up that makes its waits suspend.
async function machineBuild(engine, message) {
  if (engine === 'jspi' && !canSuspend) throw new Error('this browser cannot suspend WebAssembly calls (JSPI)');
  if (engine === 'asyncify' || !canSuspend) {
    await loadScript('ondravel-asyncify.js');
    return {factory: OndravelMachineAsyncify, engine: 'asyncify', setup: {}};
  }
  await loadScript('ondravel.js');
  // The one import that waits suspends the one export that runs the machine.
  const instantiateWasm = (imports, receive) => {
    imports.env.PaceHandOverToPage = new WebAssembly.Suspending(imports.env.PaceHandOverToPage);
    WebAssembly.instantiateStreaming(fetch('ondravel.wasm', {credentials: 'same-origin'}), imports).then(({instance}) => {
      receive({exports: {...instance.exports, WebPowerOn: WebAssembly.promising(instance.exports.WebPowerOn)}});
    }).catch(e => message(`The machine could not be loaded: ${e.message || e}`));
    return {};
  };
  return {factory: OndravelMachine, engine: 'jspi', setup: {instantiateWasm}};
}

// options: keep (the card in the browser's store) or files (a card of
// {name: bytes} for this page only), composite, program (bytes), engine
// ('jspi' or 'asyncify'; the best the browser has when not given), and the
// page's ears: output(bytes), message(text), cardChanged().
export async function startMachine(options) {
  const {files = {}, composite = false, program = null} = options;
  const message = options.message || (() => {});
  let keep = options.keep ?? true;
  if (keep && !(await holdTheStore())) {
    keep = false;
    message('The card is in use in another tab of this page: this tab has a card of its own, kept only until it closes');
  }
  let syncing = false, again = false;
  let module;

  // The browser's store is written after every change, one copy at a time.
  function saveCard() {
    if (!keep) return options.cardChanged && options.cardChanged();
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    module.FS.syncfs(false, err => {
      syncing = false;
      if (err) message(`The card could not be kept in this browser: ${err.message || err}`);
      if (again) {
        again = false;
        saveCard();
      } else if (options.cardChanged) {
        options.cardChanged();
      }
    });
  }

  const args = ['--card', CARD];
  if (composite) args.push('--composite');
  if (program) args.push(PROGRAM);

  const build = await machineBuild(options.engine, message);
  module = await build.factory({
    ...build.setup,
    arguments: args,
    print: text => message(text),
    printErr: text => message(text),
    ovConsoleOutput: options.output || (() => {}),
    ovCardChanged: saveCard,
    preRun: [m => {
      const FS = m.FS;
      FS.mkdir(CARD);
      if (program) {
        FS.mkdir('/run');
        FS.writeFile(PROGRAM, program);
      }
      if (!keep) {
        for (const [name, data] of Object.entries(files)) FS.writeFile(`${CARD}/${name}`, data);
        return;
      }
      FS.mount(FS.filesystems.IDBFS, {}, CARD);
      m.addRunDependency('card');
      FS.syncfs(true, err => {
        if (err) message(`The card cannot be kept in this browser (${err.message || err}): it lasts until the page is closed`);
        m.removeRunDependency('card');
      });
    }],
  });
  const machine = new Machine(module, saveCard, build.engine, composite);
  machine.power();
  return machine;
}

class Machine {
  constructor(module, saveCard, engine, composite) {
    this.module = module;
    this.FS = module.FS;
    this.saveCard = saveCard;
    this.engine = engine;
    this.composite = composite;
    this.on = false;
    this.switchedOn = null;   // resolves the wait of a machine that is off
  }

  // On at once, off and on again when asked; off for any other reason, it
  // stays off until the page asks (a fault never becomes a loop of power-ups).
  async power() {
    for (;;) {
      this.on = true;
      const m = this.module;
      const again = this.engine === 'jspi' ? await m._WebPowerOn() : await m.ccall('WebPowerOn', 'number', [], [], {async: true});
      this.on = false;
      if (!again) await new Promise(ok => (this.switchedOn = ok));
    }
  }

  // Console bytes: characters past 255 are not bytes and are left out.
  type(text) {
    const bytes = [];
    for (const ch of text) {
      const c = ch.codePointAt(0);
      if (c < 256) bytes.push(c);
    }
    this.typeBytes(Uint8Array.from(bytes));
  }

  typeBytes(bytes) {
    if (!bytes.length) return;
    const m = this.module;
    const p = m._malloc(bytes.length);
    m.HEAPU8.set(bytes, p);
    m._WebType(p, bytes.length);
    m._free(p);
  }

  key(usage, down) {
    this.module._WebKey(usage, down ? 1 : 0);
  }

  // Text typed on the PS/2 keyboard's keys, a line at a time.
  paste(text) {
    const m = this.module, bytes = encoder.encode(text);
    const p = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, p);
    m.HEAPU8[p + bytes.length] = 0;
    m._WebPaste(p);
    m._free(p);
  }

  // The frame buffer as it is now (a view, valid until the machine runs
  // again), or null before the screen is on.
  screen() {
    const m = this.module;
    const frame = m._WebScreenFrame();
    if (!frame) return null;
    const width = m._WebScreenWidth(), height = m._WebScreenHeight();
    return {width, height, words: m.HEAPU32.subarray(frame >> 2, (frame >> 2) + height * 15)};
  }

  powerCycle(composite) {
    this.composite = composite;
    this.module._WebPowerCycle(composite ? 1 : 0);
    if (!this.on && this.switchedOn) this.switchedOn();
  }

  // The card's name for a file name, or null when it is not an 8.3 name.
  cardName(name) {
    const m = this.module;
    const bytes = encoder.encode(name);
    const p = m._malloc(bytes.length + 1 + 13);
    m.HEAPU8.set(bytes, p);
    m.HEAPU8[p + bytes.length] = 0;
    const out = p + bytes.length + 1;
    const ok = m._WebCardName(p, out);
    const card = ok ? m.UTF8ToString(out) : null;
    m._free(p);
    return card;
  }

  // Every file on the card, as the card shows it: [{path: 'GAMES\\PROG.BAS', host, size}].
  cardFiles() {
    const FS = this.FS, found = [];
    const walk = (host, path) => {
      for (const entry of FS.readdir(host).sort()) {
        if (entry === '.' || entry === '..') continue;
        const name = this.cardName(entry);
        if (!name) continue;
        const where = `${host}/${entry}`;
        const st = FS.lstat(where);
        if (FS.isDir(st.mode)) walk(where, path + name + '\\');
        else if (FS.isFile(st.mode)) found.push({path: path + name, host: where, size: st.size});
      }
    };
    walk(CARD, '');
    return found;
  }

  readFile(host) {
    return this.FS.readFile(host);
  }

  // Puts a file in the card's top directory under its card name, replacing a
  // file of that name. Throws with the reason it cannot.
  putFile(name, data) {
    const card = this.cardName(name);
    if (!card) {
      throw new Error(`"${name}" is not an 8.3 name (up to 8 characters, a dot and up to 3 more, ` +
                      "from A-Z 0-9 ! # $ % & ' ( ) - @ ^ _ ` { } ~): it is not put on the card");
    }
    if (data.length > LARGEST_FILE) throw new Error(`${card} is too large for the card here (${data.length} bytes; at most ${LARGEST_FILE})`);
    const FS = this.FS;
    for (const entry of FS.readdir(CARD)) {
      if (this.cardName(entry) !== card) continue;
      if (FS.isDir(FS.lstat(`${CARD}/${entry}`).mode)) throw new Error(`${card} is a directory on the card: the file is not put there`);
      FS.unlink(`${CARD}/${entry}`);
    }
    // Written whole under a name the card cannot show, then given its name:
    // the machine never sees half a file.
    const scratch = `${CARD}/.upload`;
    FS.writeFile(scratch, data);
    FS.rename(scratch, `${CARD}/${card}`);
    this.saveCard();
    return card;
  }
}
