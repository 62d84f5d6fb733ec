"""The card folder under the running machine: full, and taken away."""
import os, resource
from machine import run


def limit_file_size(n):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (n, resource.RLIM_INFINITY))


def test_save_onto_a_full_card_keeps_the_old_program(ondravel, work):
    card = os.path.join(work, 'card')
    os.mkdir(card)
    old = b'10 PRINT "OLD"\r\n'
    open(os.path.join(card, 'OLD.BAS'), 'wb').write(old)
    lines = ''.join('%d PRINT "%s"\n' % (i, 'X' * 40) for i in range(10, 1000, 10))   # about 5 KB
    # The PC allows no file over 2 KB: a card with 2 KB free.
    r = run(ondravel, ['--fast', '--card', card], (lines + 'SAVE "OLD"\n').encode(),
            preexec_fn=limit_file_size(2048))
    out = r.stdout.decode().replace('\r', '')
    assert r.returncode == 0 and 'Error: No space on media\n' in out, (r.returncode, out[-300:])
    assert open(os.path.join(card, 'OLD.BAS'), 'rb').read() == old
    assert os.listdir(card) == ['OLD.BAS'], os.listdir(card)
    # One that fits replaces it.
    r = run(ondravel, ['--fast', '--card', card], b'10 PRINT "NEW"\nSAVE "OLD"\n',
            preexec_fn=limit_file_size(2048))
    assert open(os.path.join(card, 'OLD.BAS'), 'rb').read() == b'10 PRINT "NEW"\r\n'
    assert os.listdir(card) == ['OLD.BAS'], os.listdir(card)
