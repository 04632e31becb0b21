import { describe, expect, it } from 'vitest';
import { employerCnpjWarning, PLACEHOLDER_EMPLOYER_CNPJ } from './build-settings';

describe('a build without the employer CNPJ', () => {
  it.each([
    ['unset', {}, true],
    ['empty', { EMPLOYER_CNPJ: '' }, true],
    ['set to the placeholder itself', { EMPLOYER_CNPJ: PLACEHOLDER_EMPLOYER_CNPJ }, true],
    ['set', { EMPLOYER_CNPJ: '98.765.432/0001-10' }, false],
  ])('%s: warned %s', (_case, env, warned) => {
    const warning = employerCnpjWarning(env);
    expect(warning !== null).toBe(warned);
    if (warned) expect(warning).toContain(`EMPLOYER_CNPJ is not set: warning letters will print the placeholder CNPJ ${PLACEHOLDER_EMPLOYER_CNPJ}`);
  });
});
