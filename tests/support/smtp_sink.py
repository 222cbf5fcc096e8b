"""A local SMTP server for the mail tests, built on aiosmtpd.

Listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once it accepts
connections. Every message it accepts becomes one JSON file in the output folder: the envelope,
the login used, the main headers, the text body and the attachments (base64).
With --user and --password it offers AUTH (without TLS) and requires a login; with --tls-cert
and --tls-key it offers STARTTLS and accepts mail only after it.
It ends when its standard input closes (the test program went away) or after --lifetime seconds,
so a crashed test never leaves it running.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, out_folder):
        self.out_folder = out_folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        body = message.get_body(("plain",))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode() if session.auth_data else None,
            "headers": {name: str(message[name]) for name in set(message.keys())},
            # The parser keeps the wire's CR LF line ends; the tests compare plain lines.
            "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
            "raw": envelope.content.decode("ascii", "replace"),
            "attachments": [
                {
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode(),
                }
                for part in message.iter_attachments()
            ],
        }
        self.count += 1
        path = os.path.join(self.out_folder, "mail-%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.replace(path + ".part", path)
        return "250 Message accepted"


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        good = (
            isinstance(auth_data, LoginPassword)
            and auth_data.login.decode() == user
            and auth_data.password.decode() == password
        )
        return AuthResult(success=good, handled=False, auth_data=auth_data if good else None)

    return authenticate


def exit_when_stdin_closes():
    sys.stdin.buffer.read()
    os._exit(0)


async def serve(arguments):
    loop = asyncio.get_running_loop()
    sink = Sink(arguments.out)
    options = {}
    if arguments.user is not None:
        options = dict(
            authenticator=authenticator_for(arguments.user, arguments.password),
            auth_required=True,
            auth_require_tls=False,
        )
    if arguments.tls_cert is not None:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(arguments.tls_cert, arguments.tls_key)
        options.update(tls_context=context, require_starttls=True)
    server = await loop.create_server(lambda: SMTP(sink, **options), "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await asyncio.sleep(arguments.lifetime)
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--lifetime", type=float, default=120)
    arguments = parser.parse_args()
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    asyncio.run(serve(arguments))


if __name__ == "__main__":
    main()
