import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

/** @type {import('tailwindcss').Config} */
export default {
  content: [`${here}index.html`, `${here}**/*.{ts,tsx}`, `!${here}**/*.test.{ts,tsx}`],
  darkMode: 'class',
  theme: {
    screens: { sm: '640px', md: '768px', lg: '1024px', xl: '1280px' },
    extend: {
      fontFamily: { sans: ['"DM Sans"', 'sans-serif'] },
      colors: {
        forest: {
          50: '#f8fafc', 100: '#e5e7eb', 500: '#64748b', 600: '#475569',
          700: '#374151', 800: '#1f2937', 900: '#111827', 950: '#0b0f16',
        },
      },
      boxShadow: { soft: '0 10px 30px rgba(15,23,42,.08)' },
    },
  },
  plugins: [],
};
