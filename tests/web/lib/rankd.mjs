// A real ranking service on a free loopback port, serving the web build from the same origin, with a
// throwaway data folder removed at stop.
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kStartLimitMs = 15000;
const kStopLimitMs = 5000;

export class Rankd {
  static async start({ program, webDir }) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'wordlark-rankd-'));
    const child = spawn(program, ['--listen', '127.0.0.1:0', '--data', data, '--web', webDir], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const log = [];
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => log.push(...chunk.split('\n').filter(Boolean)));
    const port = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`rankd did not say where it listens: ${log.join(' | ')}`)), kStartLimitMs);
      child.stdout.setEncoding('utf8');
      child.stdout.on('data', (chunk) => {
        out += chunk;
        const m = /^listening on 127\.0\.0\.1:(\d+)/m.exec(out);
        if (m) {
          clearTimeout(timer);
          resolve(Number(m[1]));
        }
      });
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`rankd exited with ${code}: ${log.join(' | ')}`));
      });
    });
    return new Rankd(child, data, port, log);
  }

  constructor(child, data, port, log) {
    this.child = child;
    this.data = data;
    this.port = port;
    this.log = log;
    this.origin = `http://127.0.0.1:${port}`;
  }

  async get(pathAndQuery, key) {
    const headers = key ? { 'X-Player-Key': key } : {};
    const res = await fetch(`${this.origin}/${pathAndQuery}`, { headers });
    return { status: res.status, body: await res.text(), type: res.headers.get('content-type') || '' };
  }

  // Another child on the board: registered under a key of its own with a total score; returns the id.
  async addPlayer({ name, country, age, gender, score }) {
    const b64 = (s) => encodeURIComponent(Buffer.from(s, 'utf8').toString('base64'));
    const key = crypto.randomBytes(16).toString('hex');
    const reg = await this.get(`player_insert.php?flag=1&playername=${b64(name)}&country=${b64(country)}&age=${age}&gender=${gender}`, key);
    if (reg.status !== 200) throw new Error(`registering ${name}: ${reg.status} ${reg.body}`);
    const id = Number(reg.body);
    const sc = await this.get(`player_insert.php?flag=3&total_score=${score}&level_reached=1&id=${id}`, key);
    if (sc.status !== 200) throw new Error(`score of ${name}: ${sc.status} ${sc.body}`);
    return id;
  }

  async rankingList() {
    const a = await this.get('ranking_all.php?');
    return a.status === 200 ? JSON.parse(a.body) : null;
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), kStopLimitMs);
      await exited;
      clearTimeout(timer);
    }
    fs.rmSync(this.data, { recursive: true, force: true });
  }
}
