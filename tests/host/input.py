"""Standard input as the machine's keyboard: read no faster than typed."""
import os, select, signal, subprocess
from machine import TIMEOUT


def test_piped_input_is_read_only_as_fast_as_it_is_typed(ondravel, work):
    os.mkdir(os.path.join(work, 'card'))
    p = subprocess.Popen([ondravel, '--fast', '--card', os.path.join(work, 'card')],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    try:
        fd = p.stdin.fileno()
        os.write(fd, b'10 GOTO 10\nRUN\n')   # busy for ever: nothing more is typed
        os.set_blocking(fd, False)
        line = b'REM ' + b'x' * 60 + b'\n'
        written = 0
        # Write until the pipe stays full; the machine must not take it all.
        while written < 32 * 1024 * 1024:
            try:
                written += os.write(fd, line * 1024)
            except BlockingIOError:
                if not select.select([], [fd], [], 0.2)[1]:
                    break
        assert written < 1024 * 1024, '%d bytes taken in while nothing was typed' % written
    finally:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(TIMEOUT)
        finally:
            p.kill()
