"""Standard output with a reader that stops reading: the machine still
switches off and closes its files, and a slow reader loses nothing."""
import array, fcntl, os, pty, signal, subprocess, termios, time
from machine import TIMEOUT, wait_for

# An open file whose record waits in the card's buffer, then output for ever.
PROGRAM = ['10 OPEN "LOG.TXT" FOR OUTPUT AS #1: PRINT #1, "RECORD ONE"',
           '20 PRINT "'+ 'X' * 70 + '": GOTO 20', 'RUN']


def unread(fd):
    n = array.array('i', [0])
    fcntl.ioctl(fd, termios.FIONREAD, n)
    return n[0]


class Machine(subprocess.Popen):
    """Killed when the test leaves, whichever way."""

    def __exit__(self, *exc):
        if self.poll() is None:
            self.kill()
        return super().__exit__(*exc)


def start(ondravel, work, stdin):
    card = os.path.join(work, 'card')
    os.mkdir(card)
    p = Machine([ondravel, '--fast', '--card', card], stdin=stdin, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL)
    return p, os.path.join(card, 'LOG.TXT')


def blocked_writing(pid):
    """Some thread of pid sleeps in a write to a pipe (None: the kernel does not say)."""
    states = []
    for t in os.listdir('/proc/%d/task' % pid):
        try:
            states.append(open('/proc/%d/task/%s/wchan' % (pid, t)).read())
        except OSError:
            pass
    if not any(w not in ('', '0') for w in states):
        return None
    return any('pipe_write' in w for w in states)


def stalled(p):
    """Waits until a write to the pipe the reader has stopped reading waits for room."""
    fd = p.stdout.fileno()
    last = [-1, time.monotonic()]

    def full():
        blocked = blocked_writing(p.pid)
        if blocked is not None:
            return blocked and unread(fd) > 0
        n = unread(fd)   # no word from the kernel: the pipe stops filling
        if n != last[0]:
            last[:] = [n, time.monotonic()]
        return n > 0 and time.monotonic() - last[1] > 0.3
    wait_for(full, 'a full pipe')


def switched_off(p, log):
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        raise AssertionError('still running with its output stalled')
    assert open(log, 'rb').read() == b'RECORD ONE\r\n', 'the open file was not closed'


def test_a_signal_switches_off_while_output_is_stalled(ondravel, work):
    for signals in (1, 2):   # the second closes the files too
        sub = os.path.join(work, str(signals))
        os.mkdir(sub)
        p, log = start(ondravel, sub, subprocess.PIPE)
        with p:
            p.stdin.write(('\n'.join(PROGRAM) + '\n').encode())
            p.stdin.flush()
            stalled(p)
            for _ in range(signals):
                p.send_signal(signal.SIGTERM)
            switched_off(p, log)


def test_the_switch_off_key_works_while_output_is_stalled(ondravel, work):
    master, slave = pty.openpty()
    p, log = start(ondravel, work, slave)
    os.close(slave)
    with p:
        # Typed a line at each prompt, as a person types.
        for line in PROGRAM:
            seen = b''
            while not seen.endswith(b'> '):
                seen += os.read(p.stdout.fileno(), 4096)
            os.write(master, line.encode() + b'\r')
        stalled(p)
        os.write(master, b'\x1d')
        switched_off(p, log)
    os.close(master)


def test_end_of_input_switches_off_and_a_slow_reader_gets_everything(ondravel, work):
    p, log = start(ondravel, work, subprocess.PIPE)
    with p:
        lines = 1500   # about 150 KB, more than the pipe holds
        p.stdin.write(b'OPEN "LOG.TXT" FOR OUTPUT AS #1: PRINT #1, "RECORD ONE"\n'
                      b'FOR I=1 TO %d: PRINT I; STRING$(90, "X"): NEXT\n' % lines)
        p.stdin.close()
        stalled(p)
        # Switched off with its file closed before anything more is read.
        wait_for(lambda: os.path.getsize(log) > 0, 'the file closed at switch-off', timeout=10)
        out = p.stdout.read().replace(b'\r', b'').decode()
        assert p.wait(TIMEOUT) == 0
        for i in range(1, lines + 1):
            assert '\n %d%s\n' % (i, 'X' * 90) in out, 'line %d lost' % i
        assert out.endswith('\n> '), out[-100:]
