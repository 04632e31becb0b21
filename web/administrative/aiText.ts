// The two AI text helpers of the API server. Both answer either the text or
// a Portuguese sentence to show; the desktop transport rejects with plain
// text, which carries no message of its own, so the caller's fallback applies.
import { apiFetch } from '../bridge/apiFetch';
import { isNetworkFailure } from '../bridge/networkFailure';
import { usesServer } from '../bridge/runMode';
import type { Gender } from '../shared/domain/records';
import { employeeReference } from './warning';

export type ImproveContext = 'receipt_reference' | 'warning_reason';
export type AiOutcome = { ok: true; text: string } | { ok: false; message: string };

async function readJson(response: Response): Promise<Record<string, unknown>> {
  try {
    const value: unknown = JSON.parse(await response.text());
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

const nonEmpty = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

/** Local mode has no API server, so no AI service behind it. */
export const AI_NEEDS_SERVER = 'Os textos com IA precisam do servidor da empresa: nesta versão local eles não estão disponíveis.';

async function post(path: string, body: object, field: string, noText: string, noMessage: string): Promise<AiOutcome> {
  if (!usesServer()) return { ok: false, message: AI_NEEDS_SERVER };
  try {
    const response = await apiFetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const answer = await readJson(response);
    const text = answer[field];
    if (!response.ok || text === undefined || text === null || text === '') {
      return { ok: false, message: nonEmpty(answer.error) ?? noText };
    }
    return { ok: true, text: String(text) };
  } catch (error) {
    // Our own errors speak Portuguese; the browser's network TypeError does
    // not, and the desktop transport rejects with plain text (no message).
    const message = error instanceof Error && !(error instanceof TypeError) && !isNetworkFailure(error) ? error.message : '';
    return { ok: false, message: message || noMessage };
  }
}

export const IMPROVE_TOO_SHORT = 'Digite primeiro um texto para a IA melhorar.';
export const IMPROVED = 'Texto melhorado com IA. Revise antes de gerar.';

/** POST "/api/improve-text"; null when the text is too short to send. */
export function improveText(text: string, context: ImproveContext): Promise<AiOutcome> | null {
  const trimmed = text.trim();
  if (trimmed.length < 2) return null;
  return post('/api/improve-text', { text: trimmed, context }, 'text', 'Não foi possível melhorar o texto.', 'Não foi possível melhorar o texto com IA agora.');
}

export const DESCRIPTION_TOO_SHORT = 'Conte resumidamente o que aconteceu para a IA criar o motivo.';
export const REASON_CREATED = 'Motivo criado com IA. Revise antes de gerar.';

/**
 * POST "/api/warning-reason"; the suggestion comes back led by the reference
 * to the employee in the person's gender. Null when the description is too
 * short to send.
 */
export function suggestWarningReason(description: string, gender?: Gender | ''): Promise<AiOutcome> | null {
  const trimmed = description.trim();
  if (trimmed.length < 5) return null;
  const body = gender ? { description: trimmed, gender } : { description: trimmed };
  return post('/api/warning-reason', body, 'reason', 'Não foi possível gerar o texto.', 'Não foi possível gerar o texto com IA.').then(
    (outcome) => (outcome.ok ? { ok: true, text: employeeReference(outcome.text, gender) } : outcome),
  );
}
