#!/usr/bin/python3
"""Reads one message file the way a mail client does (Python's email parser
with the default policy) and prints, one per line, "subject=<subject>",
"to=<address>" for each address of the To header and "file=<name>" for each
attachment."""

import email
import email.policy
import sys


def main():
    with open(sys.argv[1], "rb") as data:
        message = email.message_from_binary_file(data, policy=email.policy.default)
    lines = ["subject=" + str(message["subject"])]
    lines += ["to=" + address.addr_spec for address in message["to"].addresses]
    lines += ["file=" + str(part.get_filename()) for part in message.iter_attachments()]
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
