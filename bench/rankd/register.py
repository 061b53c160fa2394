#!/usr/bin/env python3
"""Registers COUNT players through the protocol and writes two wrk scripts: PREFIX-scores.lua sends
their score submissions with their keys, PREFIX-ranks.lua asks their ranks. Several wrk processes
at once pass each its own number as the script's argument (wrk ... -- N).

  register.py HOST PORT COUNT PREFIX
"""
import base64
import http.client
import sys
import urllib.parse


def main():
    host, port, count, prefix = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    name = urllib.parse.quote(base64.b64encode(b"Bench").decode(), safe="")
    country = urllib.parse.quote(base64.b64encode(b"TW").decode(), safe="")
    connection = http.client.HTTPConnection(host, port)
    players = []
    for n in range(count):
        key = "%032x" % (0xbe0c4 << 100 | n)
        connection.request("GET", f"/player_insert.php?flag=1&playername={name}&country={country}&age=7&gender=F",
                           headers={"X-Player-Key": key})
        answer = connection.getresponse()
        body = answer.read().decode()
        if answer.status != 200:
            sys.exit(f"registration answered {answer.status}: {body}")
        players.append((int(body), key))
    for kind in ("scores", "ranks"):
        with open(f"{prefix}-{kind}.lua", "w") as script:
            script.write("local players = {\n")
            for player_id, key in players:
                script.write(f'  {{{player_id}, "{key}"}},\n')
            # Each wrk thread (and each wrk process, by its first script argument) starts at its own
            # place in the list, so that no two of them ask for the same player at the same time.
            script.write("}\nlocal threads = 0\n"
                         "function setup(thread)\n  thread:set(\"part\", threads)\n  threads = threads + 1\nend\n"
                         "local i = 0\n"
                         "function init(args)\n"
                         "  i = (((tonumber(args[1]) or 0) * 16 + (part or 0)) * 211) % #players\n"
                         "end\n"
                         "request = function()\n  i = i % #players + 1\n  local p = players[i]\n")
            if kind == "scores":
                script.write('  local path = "/player_insert.php?flag=3&total_score=" .. math.random(0, 1000000) ..\n'
                             '    "&level_reached=1&id=" .. p[1]\n'
                             '  return wrk.format("GET", path, {["X-Player-Key"] = p[2]})\n')
            else:
                script.write('  return wrk.format("GET", "/player_rank.php?&playerid=" .. p[1])\n')
            script.write("end\n")


if __name__ == "__main__":
    main()
