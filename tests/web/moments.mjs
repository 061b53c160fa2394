// The scripted moments shot both natively and in the browser: the same driving script (the program's own
// script language, content units, the app's virtual clock) from a fresh start with a fixed seed, so both
// runs reach the same frame of the same state and only the renderers differ.
//
// The hub is passed through but not shot: its board and status bar wait on the ranking service, which
// answers in real time, so the two runs cannot see it at the same frame.
import { spots } from './lib/visit.mjs';

export const kSeed = 7;

export function momentsScript({ width: W, height: H }) {
  const key = (letter) => spots({ width: W, height: H }).key(letter).join(' ');
  return [
    '# The main menu, its decorations running.',
    'wait 1500',
    'shot menu.png',
    '# The animals grid, then the dog: letters dropping, then the keyboard of the spelling exercise.',
    `tap ${W / 2 - 90} 120`,
    'wait 800',
    'shot grid.png',
    'tap 40 110',
    'wait 2300',
    'shot card.png',
    'wait 7400',
    'shot keyboard.png',
    `tap ${key('d')}`,
    'wait 300',
    'shot right_letter.png',
    '# Home from the card, then from the grid: back on the menu.',
    'wait 200',
    'tap 35 150',
    'wait 500',
    `tap ${W - 40} 450`,
    'wait 1000',
    '# The profile form.',
    `tap ${W - 60} ${H / 2 + 120}`,
    'wait 1000',
    'shot profile.png',
    '# Home, the hub, the animals quiz: the first question, 4 s after the countdown began.',
    `tap ${W / 2 + 50} ${H - 50}`,
    'wait 1000',
    `tap ${W / 2} ${H / 2 + 70}`,
    'wait 1500',
    'tap 140 380',
    'wait 4600',
    'shot quiz.png',
    'quit',
  ].join('\n') + '\n';
}

export const kMoments = ['menu', 'grid', 'card', 'keyboard', 'right_letter', 'profile', 'quiz'];
