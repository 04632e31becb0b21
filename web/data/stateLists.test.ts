// The server checks a sent document against its own list of the document's
// lists (src/server/state_lists.h): it must name every list of the slice
// table, where it sits and what its items are, and no other.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { DOCUMENT_PLACES } from '../shared/domain/slices';

const HEADER = fileURLToPath(new URL('../../src/server/state_lists.h', import.meta.url));

/** "settings.taxEntries: records", one per list the server's table holds. */
function serverLists(header: string): string[] {
  const table = /kStateLists\[\]\s*=\s*\{([\s\S]*?)\n\};/.exec(header)?.[1] ?? '';
  return [...table.matchAll(/\{\s*"(\w+)"\s*,\s*(true|false)\s*,\s*Items::(Records|Names)\b/g)].map(
    ([, key, inSettings, items]) => `${inSettings === 'true' ? 'settings' : 'top'}.${key}: ${items.toLowerCase()}`,
  );
}

/** The same of the web's table; maps are not lists, and the server leaves them to the web. */
function webLists(): string[] {
  return DOCUMENT_PLACES.filter((p) => p.slice.kind !== 'map').map((p) => `${p.at}.${p.key}: ${p.slice.kind}`);
}

describe('the lists of the state document', () => {
  it('are the same on the server as in the slice table', () => {
    expect(serverLists(readFileSync(HEADER, 'utf8')).sort()).toEqual(webLists().sort());
  });

  it('reads the server table as written, so a drift in its layout shows', () => {
    const header = 'inline constexpr StateList kStateLists[] = {\n    {"employees", false, Items::Records, nullptr},\n    {"taxCompanies", true, Items::Names},\n};';
    expect(serverLists(header)).toEqual(['top.employees: records', 'settings.taxCompanies: names']);
    expect(serverLists('no table here')).toEqual([]);
  });
});
