#!/usr/bin/env python3
"""How long wordlark-rankd takes from SIGTERM to its exit, and how much memory it holds meanwhile, with
clients that asked for a large file under --web and never read it.

  stop.py RANKD_BINARY [CLIENTS] [FILE_MIB] [ROUNDS]

Prints one line per round ("stop: 0.262 s with 60 unread answers of 50 MiB, 31 MiB resident") and the
slowest round last; exits 1 when a round took longer than half a second.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


def one_round(binary, clients, file_mib, folder):
    web = os.path.join(folder, "web")
    os.makedirs(web, exist_ok=True)
    with open(os.path.join(web, "big.wasm"), "wb") as big:
        big.truncate(file_mib << 20)
    server = subprocess.Popen([binary, "--data", os.path.join(folder, "data"), "--listen", "127.0.0.1:0",
                               "--web", web], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(re.search(r":(\d+)$", server.stdout.readline().strip()).group(1))
    held = []
    for _ in range(clients):
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.connect(("127.0.0.1", port))
        sock.sendall(b"GET /big.wasm HTTP/1.1\r\nHost: x\r\n\r\n")
        sock.recv(16)  # the answer has started; nothing more is read
        held.append(sock)
    resident = resident_mib(server.pid)
    start = time.monotonic()
    server.send_signal(signal.SIGTERM)
    server.wait()
    elapsed = time.monotonic() - start
    for sock in held:
        sock.close()
    return elapsed, resident


def main():
    binary = sys.argv[1]
    clients = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    file_mib = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    slowest = 0.0
    for _ in range(rounds):
        with tempfile.TemporaryDirectory() as folder:
            elapsed, resident = one_round(binary, clients, file_mib, folder)
        slowest = max(slowest, elapsed)
        print(f"stop: {elapsed:.3f} s with {clients} unread answers of {file_mib} MiB, {resident} MiB resident")
    print(f"stop: slowest {slowest:.3f} s")
    sys.exit(0 if slowest < 0.5 else 1)


if __name__ == "__main__":
    main()
