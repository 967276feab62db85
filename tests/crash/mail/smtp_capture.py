"""A loopback SMTP server for the mail tests: captures every message as JSON.

Each message becomes <out>/<n>.json with the envelope, the raw bytes (latin-1) and what
Python's email package made of it: header values, defects and the decoded parts.
Commands that the tests check for (AUTH, QUIT) go to <out>/commands.log.
Prints "ready" once listening; stops on SIGTERM.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import signal
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--auth", choices=["none", "login", "plain-only", "login-equals"],
                        default="none", help="how EHLO announces AUTH")
    parser.add_argument("--account", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--helo-only", action="store_true", help="refuse EHLO")
    parser.add_argument("--refuse", default="", help="refuse recipients containing this")
    parser.add_argument("--quit-reply", default="", help="answer QUIT with this instead of 221")
    parser.add_argument("--discard", action="store_true", help="record only the size")
    return parser.parse_args()


class Capture:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.lock = threading.Lock()

    def log(self, line):
        with self.lock, open(os.path.join(self.args.out, "commands.log"), "a") as f:
            f.write(line + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if self.args.helo_only:
            return ["502 5.5.1 EHLO not implemented"]
        session.host_name = hostname
        auth = self.args.auth
        kept = [r for r in responses if not r[4:].startswith("AUTH")]
        announce = {"login": "250-AUTH LOGIN PLAIN", "plain-only": "250-AUTH PLAIN",
                    "login-equals": "250-AUTH=LOGIN PLAIN"}.get(auth)
        if announce:
            kept.insert(len(kept) - 1, announce)
        return kept

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.args.refuse and self.args.refuse in address:
            return "550 5.1.1 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        self.log("QUIT")
        return self.args.quit_reply or "221 Bye"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        if self.args.discard:
            return self.save({"size": len(raw)})
        message = email.message_from_bytes(raw, policy=email.policy.compat32)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({"type": part.get_content_type(),
                          "filename": part.get_filename() or "",
                          "data": payload.decode("latin-1")})
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "raw": raw.decode("latin-1"),
            "headers": {k: str(v) for k, v in message.items()},
            "multipart": message.is_multipart(),
            "defects": len(message.defects) + sum(len(p.defects) for p in message.walk()),
            "parts": parts,
        }
        return self.save(record)

    def save(self, record):
        with self.lock:
            self.count += 1
            name = os.path.join(self.args.out, "%d.json" % self.count)
        with open(name + ".tmp", "w") as f:
            json.dump(record, f)
        os.rename(name + ".tmp", name)
        return "250 OK"


def main():
    args = parse_args()
    capture = Capture(args)

    def authenticate(server, session, envelope, mechanism, auth_data):
        capture.log("AUTH %s" % mechanism)
        ok = (isinstance(auth_data, LoginPassword) and
              auth_data.login.decode() == args.account and
              auth_data.password.decode() == args.password)
        return AuthResult(success=ok)

    controller = Controller(capture, hostname=args.host, port=args.port,
                            authenticator=authenticate, auth_require_tls=False,
                            data_size_limit=None, decode_data=False)
    controller.start()
    print("ready", flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
