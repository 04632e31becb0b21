// Values fixed when the application is built. Each can be overridden by an
// environment variable of the same name at build time.
export function buildSettings(): Record<string, string> {
  const env = process.env;
  const pick = (name: string, fallback: string) => JSON.stringify(env[name] ?? fallback);
  return {
    __LOCAL_ADMIN_NAME__: pick('LOCAL_ADMIN_NAME', 'Administrador Local'),
    __EMPLOYER_NAME__: pick('EMPLOYER_NAME', 'Dravik Gestão de Pessoal Ltda.'),
    __EMPLOYER_CNPJ__: pick('EMPLOYER_CNPJ', '12.345.678/0001-90'),
  };
}
