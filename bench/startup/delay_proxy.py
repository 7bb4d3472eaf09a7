#!/usr/bin/env python3
"""A TCP proxy that puts a round trip between a client and a server on one machine: every
chunk read in either direction is held for half the round trip before it is passed on,
and nothing the client sends goes on before one whole round trip after the connection
was accepted (the handshake a real network would spend). No bandwidth limit.

    delay_proxy.py --rtt-ms 50 --log accepts.jsonl 49300:49310 49301:49311

listens on 127.0.0.1:49300 and forwards to 127.0.0.1:49310 (and so on), and appends one
JSON line per accepted connection ({"at": epoch seconds, "port": listening port}) to the
log. Prints "ready" on standard output once every port listens.
"""

import argparse
import asyncio
import json
import time

CHUNK = 65536


async def pipe(reader: asyncio.StreamReader, writer: asyncio.StreamWriter, delay: float,
               not_before: float) -> None:
    """Copies `reader` to `writer`, each chunk delivered `delay` seconds after it was read
    (and no earlier than `not_before` + `delay`), in order."""
    loop = asyncio.get_running_loop()
    queue: asyncio.Queue = asyncio.Queue()

    async def deliver() -> None:
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                break
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()

    delivery = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(CHUNK)
            queue.put_nowait((max(loop.time(), not_before) + delay, data or None))
            if not data:
                break
        await delivery
    except (ConnectionError, OSError):
        delivery.cancel()
    finally:
        writer.close()


def serve(listen: int, target: int, rtt: float, log) -> asyncio.AbstractServer:
    async def connected(client_reader, client_writer) -> None:
        loop = asyncio.get_running_loop()
        accepted = loop.time()
        log.write(json.dumps({"at": time.time(), "port": listen}) + "\n")
        log.flush()
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(
            pipe(client_reader, server_writer, rtt / 2, accepted + rtt),
            pipe(server_reader, client_writer, rtt / 2, accepted),
            return_exceptions=True)

    return asyncio.start_server(connected, "127.0.0.1", listen)


async def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rtt-ms", type=float, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("routes", nargs="+", help="LISTEN:TARGET port pairs")
    arguments = parser.parse_args()
    rtt = arguments.rtt_ms / 1000
    with open(arguments.log, "a", encoding="utf-8") as log:
        servers = []
        for route in arguments.routes:
            listen, target = (int(part) for part in route.split(":"))
            servers.append(await serve(listen, target, rtt, log))
        print("ready", flush=True)
        await asyncio.gather(*(server.serve_forever() for server in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
