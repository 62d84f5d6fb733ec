// Runs the benchmark programs in the page's machine and reports the times:
// in the table, and as window.benchResults for bench/web. ?runs=N (default
// 3) runs each N times; ?only=BM1,SIEVE picks programs; ?busy=0 leaves out
// the busy loop's measure; ?engine=asyncify runs the build for browsers that
// cannot suspend WebAssembly calls.
import {startMachine} from './machine.js';

const params = new URLSearchParams(location.search);
const runs = Number(params.get('runs') || 3);
const state = document.getElementById('state');
const table = document.querySelector('#results tbody');

let sent = '';
const decoder = bytes => String.fromCharCode(...bytes);

function waitForPrompt(from) {
  return new Promise(ok => {
    const look = () => (sent.length > from && sent.endsWith('> ') ? ok(performance.now()) : setTimeout(look, 1));
    look();
  });
}

async function run(machine, line) {
  const from = sent.length;
  const start = performance.now();
  machine.type(line + '\r');
  const end = await waitForPrompt(from);
  return {seconds: (end - start) / 1000, output: sent.slice(from)};
}

// While the machine runs a busy loop: the longest the page's own tasks (a
// message that posts itself again) and its frames waited for their turn.
async function longestWaits(machine, ms) {
  machine.type('10 GOTO 10\rRUN\r');
  await new Promise(ok => setTimeout(ok, 200));
  const longest = {task: 0, frame: 0};
  const watch = (kind, next) => {
    let last = performance.now();
    const until = last + ms;
    return new Promise(ok => {
      const turn = () => {
        const now = performance.now();
        longest[kind] = Math.max(longest[kind], now - last);
        last = now;
        if (now < until) next(turn);
        else ok();
      };
      next(turn);
    });
  };
  const channel = new MessageChannel();
  let onMessage = null;
  channel.port1.onmessage = () => onMessage();
  await Promise.all([
    watch('task', turn => ((onMessage = turn), channel.port2.postMessage(0))),
    watch('frame', turn => requestAnimationFrame(turn)),
  ]);
  const from = sent.length;
  machine.type('\x03');
  await waitForPrompt(from);
  return longest;
}

async function main() {
  const names = (await (await fetch('bench/programs.json')).json()).filter(
      n => !params.get('only') || params.get('only').split(',').includes(n));
  const expected = Object.fromEntries((await (await fetch('bench/expected')).text()).trim().split('\n')
      .map(l => [l.slice(0, l.indexOf(' ')), l.slice(l.indexOf(' ') + 1)]));
  const files = {};
  for (const name of names) files[`${name}.BAS`] = new Uint8Array(await (await fetch(`bench/${name}.BAS`)).arrayBuffer());

  const machine = await startMachine({keep: false, files, engine: params.get('engine') || undefined,
                                      output: bytes => (sent += decoder(bytes))});
  await waitForPrompt(-1);
  await run(machine, 'PRINT 1');   // the banner the board replays at the first key is out of the way

  const results = [];
  for (const name of names) {
    state.textContent = `Running ${name}...`;
    const times = [];
    let check = '';
    for (let i = 0; i < runs; i++) {
      const {seconds, output} = await run(machine, `RUN "${name}"`);
      times.push(seconds);
      check = (output.match(/^CHK.*$/m) || [''])[0].trimEnd();
    }
    times.sort((a, b) => a - b);
    const seconds = times[Math.floor((times.length - 1) / 2)];
    const ok = check === expected[name];
    results.push({name, seconds, check, ok});
    const row = table.insertRow();
    row.insertCell().textContent = name;
    row.insertCell().textContent = seconds.toFixed(3);
    row.insertCell().textContent = ok ? 'ok' : `WRONG: got '${check}' want '${expected[name]}'`;
  }
  state.textContent = 'Measuring how long the page waits while the machine is busy...';
  const busy = params.get('busy') === '0' ? {task: 0, frame: 0} : await longestWaits(machine, 2000);
  window.benchResults = {runs, results, busy, engine: machine.engine};
  state.textContent = `Done. While a busy loop ran, the page's tasks waited at most ${busy.task.toFixed(1)} ms ` +
                      `for their turn, and its frames came at most ${busy.frame.toFixed(1)} ms apart.`;
  document.body.dataset.done = 'yes';
}

main().catch(e => {
  state.textContent = `The benchmarks stopped: ${e.message || e}`;
  window.benchResults = {error: String(e.message || e)};
  document.body.dataset.done = 'yes';
});
