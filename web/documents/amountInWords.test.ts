import { describe, expect, it } from 'vitest';
import { amountFigureAndWords, numberInWords } from './amountInWords';

describe('an amount in words', () => {
  it.each([
    [0, 'zero reais'],
    [0.01, 'um centavo'],
    [0.5, 'cinquenta centavos'],
    [1, 'um real'],
    [1.5, 'um real e cinquenta centavos'],
    [21, 'vinte e um reais'],
    [100, 'cem reais'],
    [101, 'cento e um reais'],
    [116.7, 'cento e dezesseis reais e setenta centavos'],
    [1000, 'mil reais'],
    [1001, 'mil e um reais'],
    [1234.56, 'mil e duzentos e trinta e quatro reais e cinquenta e seis centavos'],
    [2000, 'dois mil reais'],
    [100000, 'cem mil reais'],
    [100100, 'cem mil e cem reais'],
    [1000000, 'um milhão reais'],
    [1500000, 'um milhão e quinhentos mil reais'],
    [2000000, 'dois milhões reais'],
    [1234567.89, 'um milhão, duzentos e trinta e quatro mil e quinhentos e sessenta e sete reais e oitenta e nove centavos'],
    [1000000000, 'um bilhão reais'],
    [2001001000, 'dois bilhões, um milhão e mil reais'],
    [0.125, 'treze centavos'],
    [1700 / 3, 'quinhentos e sessenta e seis reais e sessenta e sete centavos'],
    [14.99, 'quatorze reais e noventa e nove centavos'],
    [-5, 'zero reais'],
    [Number.NaN, 'zero reais'],
  ])('%s → %s', (amount, words) => {
    expect(amountFigureAndWords(amount).words).toBe(words);
  });
});

describe('numberInWords', () => {
  it.each([
    [0, 'zero'],
    [15, 'quinze'],
    [110, 'cento e dez'],
    [999, 'novecentos e noventa e nove'],
    [1100, 'mil e cem'],
    [21000, 'vinte e um mil'],
    [1000001, 'um milhão e um'],
    [999999999999, 'novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e nove mil e novecentos e noventa e nove'],
  ])('%s → %s', (n, words) => {
    expect(numberInWords(n)).toBe(words);
  });
});

describe('amountFigureAndWords', () => {
  // Amounts whose binary value lies just under a half cent: a figure formatted
  // on its own could round one way and the words the other.
  it.each([1.005, 2.675, 0.125, 1234.565, 566.6666])('figure and words of %s name the same cents', (amount) => {
    const { cents, figure, words } = amountFigureAndWords(amount);
    const figureCents = Number(figure.replace(/[^\d,]/g, '').replace(',', ''));
    expect(figureCents).toBe(cents);
    expect(words).toBe(amountFigureAndWords(cents / 100).words);
  });
});
