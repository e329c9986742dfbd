#!/usr/bin/env python3
"""Plays the browser build in headless Chromium, driven through its DevTools protocol.

    tools/web/browser_test.py BUILD_DIR [--shots DIR] [--frame-rate]

Serves BUILD_DIR (catwalk-crown.html, .js, .wasm, .data) on 127.0.0.1, opens the page in a
540 x 960 window, taps Agree on the consent popup, Play on the home screen and a card in the
level, and checks that the frame is not blank. Then it reloads the page: consent must not be
asked again and the profile must keep its play count (both read from the profile the page keeps
in IndexedDB). A second tab on the same profile must be refused with the game's message.
With --frame-rate it prints the frames per second the page drew in headless Chromium instead
of a verdict on them (docs/performance.md). Exit status 0 when every check passed.

The protocol runs over Chromium's --remote-debugging-pipe (file descriptors 3 and 4), so the
test needs nothing beyond Python's standard library and Debian's chromium.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

WIDTH, HEIGHT = 540, 960
PROFILE = '/home/web_user/.local/share/catwalk-crown'


class Browser:
    """One headless Chromium and the protocol messages to and from it."""

    def __init__(self, user_dir):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        chromium = shutil.which('chromium') or '/usr/bin/chromium'

        def plumb():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(
            [chromium, '--headless=new', '--remote-debugging-pipe', '--no-sandbox',
             f'--user-data-dir={user_dir}', '--no-first-run', '--no-default-browser-check',
             '--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
             '--autoplay-policy=no-user-gesture-required', f'--window-size={WIDTH},{HEIGHT}',
             'about:blank'],
            pass_fds=(3, 4), preexec_fn=plumb, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b''
        self.events = []

    def _read_message(self):
        while b'\0' not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError('Chromium closed the DevTools pipe')
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        while True:
            answer = self._read_message()
            if answer.get('id') == self.next_id:
                if 'error' in answer:
                    raise RuntimeError(f'{method}: {answer["error"]}')
                return answer.get('result', {})
            self.events.append(answer)

    def close(self):
        try:
            self.call('Browser.close')
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Tab:
    def __init__(self, browser, url):
        self.browser = browser
        target = browser.call('Target.createTarget', url='about:blank')['targetId']
        self.target = target
        self.session = browser.call('Target.attachToTarget', targetId=target,
                                    flatten=True)['sessionId']
        self.call('Page.enable')
        self.call('Runtime.enable')
        self.call('Emulation.setDeviceMetricsOverride', width=WIDTH, height=HEIGHT,
                  deviceScaleFactor=1, mobile=False)
        self.call('Page.navigate', url=url)

    def call(self, method, **params):
        return self.browser.call(method, self.session, **params)

    def eval(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    def wait_for(self, expression, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.eval(expression):
                return
            time.sleep(0.25)
        raise AssertionError(f'timed out after {seconds} s waiting for {what}')

    def tap(self, x, y):
        """A finger's tap: down, held for a few frames, up."""
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        self.call('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='left',
                  clickCount=1)
        time.sleep(0.15)
        self.call('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='left',
                  clickCount=1)

    def screenshot(self):
        return base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])

    def reload(self):
        self.call('Page.reload', ignoreCache=False)

    def close(self):
        self.browser.call('Target.closeTarget', targetId=self.target)


def png_pixels(png):
    """The RGB(A) rows of a non-interlaced 8-bit PNG (what Chromium writes)."""
    assert png[:8] == b'\x89PNG\r\n\x1a\n'
    pos, data, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(png):
        length = int.from_bytes(png[pos:pos + 4], 'big')
        kind = png[pos + 4:pos + 8]
        body = png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            channels = {2: 3, 6: 4}[body[9]]
        elif kind == b'IDAT':
            data += body
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def distinct_colours(png, step=8):
    width, height, channels, rows = png_pixels(png)
    seen = set()
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            seen.add(bytes(row[x * channels:x * channels + 3]))
    return len(seen)


def serve(directory):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=directory)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def read_profile_file(tab, name):
    return tab.eval(f"""(() => {{
        try {{ return FS.readFile('{PROFILE}/{name}', {{encoding: 'utf8'}}); }}
        catch (e) {{ return null; }} }})()""")


# Where the buttons are in the 540 x 960 page (content/Layouts: ConsentPopup, the rating popup,
# the home screen and the level's cards).
AGREE = (270, 534)
RATING_CLOSE = (270, 675)
PLAY = (270, 703)
CARDS = [(368, 795), (368, 895), (470, 895)]


def profile_json(tab, name):
    text = read_profile_file(tab, name)
    return json.loads(text) if text else None


def play_count(tab):
    data = profile_json(tab, 'userData.json')
    return data['userData']['value']['playTime'] if data else None


def save_shot(args, name, png):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        with open(os.path.join(args.shots, name), 'wb') as out:
            out.write(png)


def started(tab):
    tab.wait_for('typeof Module != "undefined" && Module.calledRun === true', 180,
                 'the game to start')


def log_has(tab, line):
    return line in (read_profile_file(tab, 'log.txt') or '').splitlines()


def frame_rate(tab, seconds=5):
    return tab.eval(f"""new Promise((done) => {{
        let frames = 0; const start = performance.now();
        function count(now) {{
            frames++;
            if (now - start < {seconds * 1000}) requestAnimationFrame(count);
            else done(frames * 1000 / (now - start));
        }}
        requestAnimationFrame(count); }})""")


def run(browser, url, args):
    failures = []

    def check(ok, what):
        print(('ok      ' if ok else 'FAILED  ') + what)
        if not ok:
            failures.append(what)

    tab = Tab(browser, url)
    started(tab)
    # The first run asks for consent; the popup waits for the answer.
    tab.wait_for(f"(() => {{ try {{ return FS.readFile('{PROFILE}/log.txt', {{encoding: 'utf8'}})"
                 ".includes('ConsentFlow:ShowConsentFlowUI'); } catch (e) { return false; } })()",
                 60, 'the consent question')
    time.sleep(3)
    check(not log_has(tab, 'ConsentFlow:ShowConsentFlowUI: done'), 'a new profile is asked for consent')
    tab.tap(*AGREE)
    tab.wait_for(f"(() => {{ try {{ return FS.readFile('{PROFILE}/log.txt', {{encoding: 'utf8'}})"
                 ".includes('ConsentFlow:ShowConsentFlowUI: done'); } catch (e) { return false; } })()",
                 30, 'the consent answer to be taken')
    check((profile_json(tab, 'prefs.json') or {}).get('ConsentFlow_ConsentAgree') == 1,
          'Agree is kept in the profile')
    time.sleep(8)
    tab.tap(*RATING_CLOSE)
    time.sleep(4)
    before = play_count(tab) or 0
    tab.tap(*PLAY)
    time.sleep(6)
    tab.tap(*CARDS[1])
    time.sleep(3)
    shot = tab.screenshot()
    save_shot(args, 'level.png', shot)
    colours = distinct_colours(shot)
    check(colours >= 100, f'the level is drawn ({colours} colours in the screenshot)')
    # The level's rounds: a card each time they are offered, until the level is over and the
    # profile counts the next play.
    deadline = time.monotonic() + 150
    while time.monotonic() < deadline and (play_count(tab) or 0) <= before:
        for card in CARDS:
            tab.tap(*card)
            time.sleep(0.7)
    played = play_count(tab)
    save_shot(args, 'played.png', tab.screenshot())
    check(played is not None and played > before, f'the level was played to its end (play count {before} -> {played})')
    if args.frame_rate:
        print(f'frame rate: {frame_rate(tab):.1f} frames per second in headless Chromium')

    # A second tab on the same profile is refused with the game's message.
    second = Tab(browser, url)
    started(second)
    second.wait_for("document.getElementById('message').textContent.length > 0", 30,
                    "the second tab's message")
    message = second.eval("document.getElementById('message').textContent")
    check('in use by another running game' in message, f'a second tab is refused: "{message}"')
    second.close()

    # The profile outlives the page: the browser's store has it after a reload.
    tab.eval('new Promise((done) => FS.syncfs(false, done))')
    tab.reload()
    started(tab)
    tab.wait_for(f"(() => {{ try {{ return FS.readFile('{PROFILE}/log.txt', {{encoding: 'utf8'}})"
                 ".includes('ConsentFlow:ShowConsentFlowUI: done'); } catch (e) { return false; } })()",
                 60, 'the consent check after the reload')
    check(not log_has(tab, 'ConsentFlow:SetConsentSetting'),
          'consent is not asked again after a reload')
    kept = play_count(tab)
    check(kept == played, f'the play count is kept across a reload ({kept})')
    save_shot(args, 'reloaded.png', tab.screenshot())
    for event in browser.events:
        if event.get('method') == 'Runtime.exceptionThrown':
            details = event['params']['exceptionDetails']
            check(False, 'no script error: ' +
                  details.get('exception', {}).get('description', details.get('text', '')))
    print('web test: ' + ('passed' if not failures else f'{len(failures)} checks failed'))
    return 0 if not failures else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('build_dir')
    parser.add_argument('--shots', help='a folder for the screenshots taken')
    parser.add_argument('--frame-rate', action='store_true')
    args = parser.parse_args()
    server = serve(os.path.abspath(args.build_dir))
    url = f'http://127.0.0.1:{server.server_address[1]}/catwalk-crown.html'
    with tempfile.TemporaryDirectory() as user_dir:
        browser = Browser(user_dir)
        try:
            return run(browser, url, args)
        finally:
            browser.close()
            server.shutdown()


if __name__ == '__main__':
    sys.exit(main())
