#!/usr/bin/env python3
"""Connections that hold a server's resources while a benchmark measures normal requests beside them.

  hold.py idle HOST PORT PATH COUNT SECONDS   COUNT kept-alive connections, each idle after one request
  hold.py slow HOST PORT PATH COUNT SECONDS   COUNT clients sending their header one byte a second
  hold.py bomb HOST PORT CONNECTIONS MIB      header lines without end, MIB per connection at most

A connection the server closes is opened again at once, so COUNT stay open for the whole time.
Prints one line when every connection is open ("holding COUNT"), then runs for SECONDS.
"""
import asyncio
import sys


async def idle_client(host, port, path, stop):
    request = f"GET {path} HTTP/1.1\r\nHost: {host}\r\n\r\n".encode()
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection(host, port)
            writer.write(request)
            await writer.drain()
            await reader.readuntil(b"\r\n\r\n")
            # Held until the server ends it (its keep-alive time) or the run ends.
            done = asyncio.ensure_future(reader.read(1 << 16))
            waiter = asyncio.ensure_future(stop.wait())
            await asyncio.wait({done, waiter}, return_when=asyncio.FIRST_COMPLETED)
            done.cancel()
            waiter.cancel()
            writer.close()
        except (OSError, asyncio.IncompleteReadError, asyncio.LimitOverrunError):
            await asyncio.sleep(0.05)


async def slow_client(host, port, path, stop):
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection(host, port)
            writer.write(f"GET {path} HTTP/1.1\r\nHost: {host}\r\nX-Slow: ".encode())
            while not stop.is_set():
                await asyncio.sleep(1)
                writer.write(b"a")
                await writer.drain()
                if reader.at_eof():
                    break
            writer.close()
        except OSError:
            await asyncio.sleep(0.05)


async def hold(kind, host, port, path, count, seconds):
    stop = asyncio.Event()
    client = idle_client if kind == "idle" else slow_client
    tasks = [asyncio.ensure_future(client(host, port, path, stop)) for _ in range(count)]
    await asyncio.sleep(min(2.0, 0.001 * count + 0.5))
    print(f"holding {count}", flush=True)
    await asyncio.sleep(seconds)
    stop.set()
    await asyncio.gather(*tasks, return_exceptions=True)


async def bomb(host, port, connections, mib):
    line = b"X-Bomb: " + b"a" * 1014 + b"\r\n"
    async def one():
        try:
            _, writer = await asyncio.open_connection(host, port)
            writer.write(b"GET / HTTP/1.1\r\nHost: x\r\n")
            for _ in range(mib * 1024):
                writer.write(line)
                await writer.drain()
            writer.close()
        except OSError:
            pass  # cut off by the server, which is what is measured
    await asyncio.gather(*(one() for _ in range(connections)))


def main():
    kind = sys.argv[1]
    host, port = sys.argv[2], int(sys.argv[3])
    if kind == "bomb":
        asyncio.run(bomb(host, port, int(sys.argv[4]), int(sys.argv[5])))
    else:
        asyncio.run(hold(kind, host, port, sys.argv[4], int(sys.argv[5]), float(sys.argv[6])))


if __name__ == "__main__":
    main()
