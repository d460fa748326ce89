// Writes the reference HCT values the colour tests compare our C++ colour maths against.
// Run with `npm run goldens` after `npm ci --ignore-scripts`; the output is committed, so the tests need no Node.
import { Hct, TonalPalette, argbFromHex, hexFromArgb } from '@material/material-color-utilities';

const seeds = ['#8839ef', '#1e88e5', '#ff0000', '#00ff00', '#0000ff', '#808080', '#7a7a70', '#f5c2e7',
               '#004d40', '#ffeb3b', '#000000', '#ffffff', '#123'];
const roleTones = {
  dark: [16, 12, 9, 22, 28, 34, 46, 60, 72, 80, 88, 97],
  light: [95, 92, 88, 90, 85, 80, 55, 48, 40, 38, 26, 12],
};
const accentHues = [20, 5, 345, 300, 25, 10, 50, 95, 145, 180, 210, 235, 260, 285];
const clamp = (lo, hi, x) => Math.min(hi, Math.max(lo, x));
const hex = (argb) => hexFromArgb(argb);

function expand(seed) {
  // The default seed stands in for any text that is not a six-digit hex colour in this script's inputs.
  const s = seed.length === 4 ? '#' + [...seed.slice(1)].map((c) => c + c).join('') : seed;
  return argbFromHex(s);
}

const seedCases = seeds.map((seed) => {
  const hct = Hct.fromInt(expand(seed));
  const c = hct.chroma;
  const neutral = TonalPalette.fromHueAndChroma(hct.hue, c < 12 ? c : clamp(44, 72, c));
  const primary = TonalPalette.fromHueAndChroma(hct.hue, c < 12 ? Math.max(c, 24) : clamp(48, 84, c));
  const palette = (dark) => ({
    roles: roleTones[dark ? 'dark' : 'light'].map((t) => hex(neutral.tone(t))),
    primary: hex(primary.tone(dark ? 80 : 42)),
    accents: accentHues.map((h) => hex(dark ? Hct.from(h, 50, 80).toInt() : Hct.from(h, 60, 48).toInt())),
  });
  return { seed, hue: hct.hue, chroma: hct.chroma, tone: hct.tone, dark: palette(true), light: palette(false) };
});

// Direct solver cases, including grey, black, white and colours beyond the sRGB gamut.
const solverCases = [];
for (const hue of [0, 27.5, 90, 145, 209.9, 282.8, 359.9]) {
  for (const chroma of [0, 16, 48, 120]) {
    for (const tone of [0, 5, 42, 50, 80, 99, 100]) {
      solverCases.push({ hue, chroma, tone, argb: hex(Hct.from(hue, chroma, tone).toInt()) });
    }
  }
}

process.stdout.write(JSON.stringify({ seeds: seedCases, solver: solverCases }, null, 1) + '\n');
