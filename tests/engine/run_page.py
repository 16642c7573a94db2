#!/usr/bin/env python3
"""Opens a page in headless Chromium, served from a folder on 127.0.0.1, and keeps what it sends.

run_page.py FOLDER PAGE QUERY OUT_DIR [TIMEOUT_SECONDS]

The page is loaded as http://127.0.0.1:PORT/PAGE?QUERY&report=/report; every POST it makes to
/report/NAME is written to OUT_DIR/NAME. It ends the run with a POST to /report/done (exit 0) or
/report/error (its body is printed; exit 1). The browser is ended then, or at the timeout
(exit 1, with the browser's own output).
"""
import functools
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading


def main():
    folder, page, query, out_dir = sys.argv[1:5]
    timeout = float(sys.argv[5]) if len(sys.argv) > 5 else 120
    os.makedirs(out_dir, exist_ok=True)
    finished = threading.Event()
    outcome = {}

    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_POST(self):
            name = self.path.rsplit("/", 1)[-1]
            if not self.path.startswith("/report/") or not name or name.startswith("."):
                self.send_error(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            with open(os.path.join(out_dir, name), "wb") as f:
                f.write(body)
            self.send_response(204)
            self.end_headers()
            if name in ("done", "error"):
                outcome["result"] = name
                outcome["text"] = body.decode("utf-8", "replace")
                finished.set()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/%s?%s&report=/report" % (server.server_address[1], page, query)

    profile = tempfile.mkdtemp(prefix="tinct-chromium-")
    log = tempfile.TemporaryFile()
    browser = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
         "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--disable-extensions", "--mute-audio",
         "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--user-data-dir=" + profile, url],
        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        finished.wait(timeout)
    finally:
        try:
            os.killpg(browser.pid, signal.SIGTERM)
            browser.wait(10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(browser.pid, signal.SIGKILL)
            browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)

    if outcome.get("result") == "done":
        return 0
    if outcome.get("result") == "error":
        print("the page failed: " + outcome["text"])
    else:
        log.seek(0)
        print("no answer from the page within %g s; the browser said:\n%s" %
              (timeout, log.read().decode("utf-8", "replace")[-4000:]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
