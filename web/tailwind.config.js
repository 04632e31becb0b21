/** @type {import('tailwindcss').Config} */
export default {
  content: [new URL('./index.html', import.meta.url).pathname, new URL('./**/*.{ts,tsx}', import.meta.url).pathname],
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
