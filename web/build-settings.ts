// Values fixed when the application is built. Each can be overridden by an
// environment variable of the same name at build time.

/** The employer CNPJ a build without EMPLOYER_CNPJ prints: no company's. */
export const PLACEHOLDER_EMPLOYER_CNPJ = '12.345.678/0001-90';

export function buildSettings(): Record<string, string> {
  const env = process.env;
  const pick = (name: string, fallback: string) => JSON.stringify(env[name] ?? fallback);
  return {
    __LOCAL_ADMIN_NAME__: pick('LOCAL_ADMIN_NAME', 'Administrador Local'),
    __EMPLOYER_NAME__: pick('EMPLOYER_NAME', 'Dravik Gestão de Pessoal Ltda.'),
    __EMPLOYER_CNPJ__: pick('EMPLOYER_CNPJ', PLACEHOLDER_EMPLOYER_CNPJ),
    __PLACEHOLDER_EMPLOYER_CNPJ__: JSON.stringify(PLACEHOLDER_EMPLOYER_CNPJ),
  };
}

/** The warning a build prints when warning letters would carry the placeholder CNPJ; null when EMPLOYER_CNPJ is set. */
export function employerCnpjWarning(env: Record<string, string | undefined> = process.env): string | null {
  const cnpj = env.EMPLOYER_CNPJ;
  if (cnpj && cnpj !== PLACEHOLDER_EMPLOYER_CNPJ) return null;
  const rule = '!'.repeat(78);
  return [
    rule,
    `!! EMPLOYER_CNPJ is not set: warning letters will print the placeholder CNPJ ${PLACEHOLDER_EMPLOYER_CNPJ}.`,
    '!! Set EMPLOYER_CNPJ (and EMPLOYER_NAME) to the employer company\'s own before building a release.',
    rule,
  ].join('\n');
}
