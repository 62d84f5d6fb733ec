"""Before power-up: the card folder the machine is given."""
import os, subprocess
from machine import TIMEOUT, run


def one_line(r):
    err = r.stderr.decode()
    assert r.returncode == 2 and err.count('\n') == 1 and not r.stdout, (r.returncode, err, r.stdout)
    return err


def test_card_folder_that_cannot_be_made(ondravel, work):
    # The default folder, in a current folder that has been removed.
    gone = os.path.join(work, 'gone')
    os.mkdir(gone)
    r = subprocess.run(['sh', '-c', 'cd "$1" && rmdir "$1" && exec "$2"', 'sh', gone, ondravel],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    assert 'cannot create the card folder card: ' in one_line(r), r.stderr
    # A folder below a file.
    f = os.path.join(work, 'file')
    open(f, 'w').close()
    err = one_line(run(ondravel, ['--card', f + '/card']))
    assert 'cannot create the card folder %s/card: Not a directory' % f in err, err
    # A file where the folder should be.
    err = one_line(run(ondravel, ['--card', f]))
    assert 'the card folder %s is not a folder' % f in err, err
