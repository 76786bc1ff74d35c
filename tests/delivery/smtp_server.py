#!/usr/bin/python3
"""A real SMTP server for the delivery tests (Debian's aiosmtpd, run with
/usr/bin/python3). Listens on 127.0.0.1, prints its port on the first line of
its output, offers STARTTLS with the given certificate and AUTH LOGIN (only
after STARTTLS), and writes every message it accepts to the output folder as
<n>.eml (the data) and <n>.json (envelope, authentication, TLS), and every
line it reads from clients to transcript.log. Runs until its standard input
is closed."""

import argparse
import json
import logging
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as data:
            data.write(envelope.content)
        with open(base + ".json", "w") as about:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "authenticated": bool(session.authenticated), "tls": session.ssl is not None,
                       "helo": session.host_name}, about)
        return "250 OK message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    transcript = logging.FileHandler(os.path.join(args.out, "transcript.log"))
    transcript.setFormatter(logging.Formatter("%(message)s"))
    server_log = logging.getLogger("mail.log")
    server_log.addHandler(transcript)
    server_log.setLevel(logging.DEBUG)

    options = {}
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        options["tls_context"] = context
    if args.user:
        options["authenticator"] = authenticate
        options["auth_require_tls"] = bool(args.cert)

    port = free_port()
    controller = Controller(Recorder(args.out), hostname="127.0.0.1", port=port, data_size_limit=0, **options)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
