"""Helpers for driving the PC program: a whole run, or a session typed a
line at a time while its output is read."""
import os, select, subprocess, time

TIMEOUT = 20


def run(ondravel, args, stdin=b'', cwd=None, **kw):
    """One whole run; returns the CompletedProcess (stdout with CRs kept)."""
    return subprocess.run([ondravel] + args, input=stdin, capture_output=True, cwd=cwd,
                          timeout=TIMEOUT, **kw)


def wait_for(cond, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while not cond():
        if time.monotonic() > end:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.002)


class Session:
    """The machine with a pipe on its standard input, typed into a line at a
    time, its output read as it comes."""

    def __init__(self, ondravel, args, **kw):
        self.p = subprocess.Popen([ondravel] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, **kw)
        self.out = b''

    def type(self, line):
        self.p.stdin.write(line.encode() + b'\n')
        self.p.stdin.flush()

    def read_until(self, text, timeout=TIMEOUT):
        """Output up to and including `text` (bytes or str), CRs removed."""
        text = text.encode() if isinstance(text, str) else text
        end = time.monotonic() + timeout
        while text not in self.out:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError('no %r in %r' % (text, self.out[-400:]))
            r, _, _ = select.select([self.p.stdout], [], [], left)
            if r:
                b = os.read(self.p.stdout.fileno(), 65536)
                if not b:
                    raise AssertionError('output ended without %r: %r' % (text, self.out[-400:]))
                self.out += b.replace(b'\r', b'')
        i = self.out.index(text) + len(text)
        got, self.out = self.out[:i], self.out[i:]
        return got.decode('latin-1')

    def command(self, line):
        """Type a line at the prompt and return what it printed after its
        echo, up to the next prompt."""
        self.type(line)
        got = self.read_until('\n> ')
        return got.split(line + '\n', 1)[-1][:-3]

    def close(self, timeout=TIMEOUT):
        """End the input and wait for the switch-off; returns the exit status."""
        self.p.stdin.close()
        rest = self.p.stdout.read()
        self.out += rest.replace(b'\r', b'')
        return self.p.wait(timeout)

    def kill(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
