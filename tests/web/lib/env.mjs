// Where the things under test are: set by tools/web_test.sh, with the repository's own layout as default.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export const env = {
  root,
  assets: path.join(root, 'assets'),
  webDir: process.env.WORDLARK_WEB_DIR || path.join(root, 'build-web'),
  rankd: process.env.WORDLARK_RANKD || path.join(root, 'build', 'wordlark-rankd'),
  wordlark: process.env.WORDLARK_NATIVE || path.join(root, 'build', 'wordlark'),
  // Pictures a person can look at after a run: the browser's and the native shots and their differences.
  outDir: process.env.WORDLARK_WEB_OUT || path.join(root, 'build', 'web-shots'),
};
