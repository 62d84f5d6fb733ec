"""The card folder under the running machine: full, and taken away."""
import os, resource, shutil
from machine import Session, run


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
    assert r.returncode == 1 and 'Error: No space on media\n' in out, (r.returncode, out[-300:])
    assert open(os.path.join(card, 'OLD.BAS'), 'rb').read() == old
    assert os.listdir(card) == ['OLD.BAS'], os.listdir(card)
    # One that fits replaces it.
    r = run(ondravel, ['--fast', '--card', card], b'10 PRINT "NEW"\nSAVE "OLD"\n',
            preexec_fn=limit_file_size(2048))
    assert open(os.path.join(card, 'OLD.BAS'), 'rb').read() == b'10 PRINT "NEW"\r\n'
    assert os.listdir(card) == ['OLD.BAS'], os.listdir(card)


def test_card_folder_taken_away_is_a_card_pulled_out(ondravel, work):
    card = os.path.join(work, 'card')
    os.mkdir(card)
    s = Session(ondravel, ['--fast', '--card', card])
    try:
        s.read_until('> ')
        for n in (1, 2):
            s.command('OPEN "F%d.TXT" FOR OUTPUT AS #%d' % (n, n))
            s.command('PRINT #%d, "ONE"' % n)
        shutil.rmtree(card)
        # A write that would only fill a buffer, after the machine looked, and a close at once.
        assert s.command('PAUSE 300: PRINT #1, "TWO"') == 'Error: SD card not found'
        assert s.command('CLOSE #2') == 'Error: SD card not found'
        assert s.command('FILES') == 'Error: SD card not found'
        os.mkdir(card)
        assert s.command('PAUSE 300: FILES') == 'Directory: \\'
        s.command('OPEN "F3.TXT" FOR OUTPUT AS #3: PRINT #3, "THREE": CLOSE #3')
        assert s.close() == 0
    finally:
        s.kill()
    assert os.listdir(card) == ['F3.TXT'] and open(os.path.join(card, 'F3.TXT'), 'rb').read() == b'THREE\r\n'
