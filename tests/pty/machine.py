"""The machine on a pseudo-terminal, as a person at a terminal has it: keys
go in as they are typed (Ctrl-C reaches BASIC at once, Ctrl-] switches off),
the console comes out. Output is read all the time, so the machine never
waits for a reader."""
import os
import pty
import select
import subprocess
import tempfile
import time

CTRL_C = b'\x03'
SWITCH_OFF = b'\x1d'   # Ctrl-]
TAIL = 65536           # enough of the output to look for prompts in


class Machine:
    def __init__(self, ondravel, card, args=(), env=None, cwd=None):
        master, slave = pty.openpty()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([ondravel, '--fast', '--card', card, *args],
                                     stdin=slave, stdout=slave, stderr=self.err,
                                     env=env, cwd=cwd, start_new_session=True)
        os.close(slave)
        self.fd = master
        self.out = bytearray()   # the last TAIL bytes
        self.total = 0           # bytes seen in all
        self.closed = False

    def pump(self, timeout):
        """Reads what comes within timeout seconds; False once the output is closed."""
        if self.closed:
            return False
        r, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not r:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b''
        if not data:
            self.closed = True
            return False
        self.out += data
        self.total += len(data)
        if len(self.out) > TAIL:
            del self.out[:len(self.out) - TAIL]
        return True

    def mark(self):
        """A position in the output, for since()."""
        return self.total

    def since(self, mark):
        """The output after mark (as much of it as is kept)."""
        n = self.total - mark
        return bytes(self.out[-n:]) if 0 < n <= len(self.out) else (b'' if n <= 0 else bytes(self.out))

    def wait_for(self, found, timeout, mark=None):
        """Reads until found(output since mark) holds; False at the deadline or end."""
        start = self.total if mark is None else mark
        deadline = time.monotonic() + timeout
        while not found(self.since(start)):
            left = deadline - time.monotonic()
            if left <= 0 or not self.pump(min(left, 0.05)):
                return found(self.since(start))
        return True

    def quiet(self, period, timeout):
        """Reads until nothing came for period seconds (True) or timeout passed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            before = self.total
            if not self.pump(period):
                return True
            if self.total == before:
                return True
        return False

    def type(self, data):
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    def stop(self, timeout):
        """Switches off with Ctrl-]; the exit status, or None if it did not end
        in time (then it is killed)."""
        self.type(SWITCH_OFF)
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.pump(0.05)
        status = self.proc.poll()
        if status is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.fd)
        return status

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode('latin-1')
