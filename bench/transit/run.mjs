#!/usr/bin/env node
// Month-plan benchmark of the transit module.
//   node bench/transit/run.mjs [--runs N]
// Bundles the planning engine from web/transit with rolldown (the bundler that
// vite itself uses) into a temporary module and plans one month for synthetic
// employees with a recharge event in every month of their history.
//   cold: a new events list, as after every recorded or cancelled recharge
//         (the month's events are indexed again);
//   warm: the same events list with another reference day (the index is reused).
// Medians over N runs after warm-up; results also go to bench/results/transit.json (not tracked).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';
import { build } from 'rolldown';
import { median, monthBefore, pad } from '../lib/numbers.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const argv = process.argv.slice(2);
const runsAt = argv.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(argv[runsAt + 1]) : 31;
const MONTH = '2026-03';
const REFERENCE = '2026-03-16';
const AIMS = { 1000: 25, 5000: 120 };

async function loadEngine() {
  const dir = mkdtempSync(join(tmpdir(), 'transit-bench-'));
  const file = join(dir, 'planning.mjs');
  await build({
    input: join(ROOT, 'web/transit/planning.ts'),
    output: { file, format: 'esm' },
    logLevel: 'silent',
    write: true,
  });
  const engine = await import(pathToFileURL(file).href);
  rmSync(dir, { recursive: true, force: true });
  return engine;
}



/** Deterministic employees with a mix of schedules and cards, and one event per employee and month. */
function dataset(employeeCount, months) {
  const employees = [];
  const events = [];
  let eventId = 1_700_000_000_000;
  for (let i = 0; i < employeeCount; i += 1) {
    const day = 1 + (i % 28);
    const kind = i % 20;
    const second = i % 3 === 0;
    const fare = 4.5 + (i % 5) * 0.25;
    // Every field the employee form writes, as a saved record holds them.
    const employee = {
      id: 1_600_000_000_000 + i,
      employee: `Funcionário ${i}`,
      cpf: `${String(100 + (i % 900))}.${String(i).padStart(3, '0').slice(-3)}.000-00`,
      role: ['Caixa', 'Repositor', 'Açougueiro', 'Gerente'][i % 4],
      store: `Loja ${i % 12}`,
      phone: '',
      hiredAt: '2022-01-10',
      birthDate: '1990-05-17',
      gender: i % 2 ? 'Feminino' : 'Masculino',
      formalEmployment: true,
      receivesTransit: true,
      receivesCostAssistance: false,
      costAssistanceAmount: 0,
      cardType: 'Rodalto',
      card: '',
      cardDailyFare: fare,
      ...(second ? { secondCardType: 'Ótimo', secondCardDailyFare: 5.75 } : {}),
      dailyFare: fare + (second ? 5.75 : 0),
      rechargeDate: `2025-06-${pad(day)}`,
      advance: 2 + (i % 4),
      creditDate: `2025-06-${pad(day + 2)}`,
      cardAmount: 22 * fare,
      ...(second ? { secondCardAmount: 22 * 5.75 } : {}),
      amount: 22 * (fare + (second ? 5.75 : 0)),
      status: 'Próximo',
      scheduleType: kind < 14 ? '6x1' : kind < 17 ? 'Personalizada' : '12x36',
      scheduleStartDate: `2024-0${1 + (i % 9)}-0${1 + (i % 7)}`,
      workDays: kind < 14 ? [1, 2, 3, 4, 5, 6] : [1, 3, 5],
      experienceDays: 90,
      experienceCritical: false,
      active: true,
      employmentStatus: 'Ativo',
      terminationDate: '',
      noticeStart: '',
      noticeEnd: '',
    };
    employees.push(employee);
    for (let k = months - 1; k >= 0; k -= 1) {
      const period = monthBefore(MONTH, k);
      // Most recharges on the day, some a few days late, one in ten into the next month.
      const late = i % 10 === 0 && day > 25;
      events.push({
        id: eventId++,
        employeeId: employee.id,
        period,
        scheduledDate: `${period}-${pad(day)}`,
        completedDate: late ? `${period}-28` : `${period}-${pad(Math.min(28, day + (i % 3)))}`,
        chargedDays: 22,
        cardAmount: 99,
        totalAmount: 99,
      });
    }
  }
  return { employees, events };
}

function measure(engine, employees, events, mode) {
  const references = ['2026-03-16', '2026-03-17', '2026-03-18'];
  const times = [];
  for (let run = -5; run < RUNS; run += 1) {
    const list = mode === 'cold' ? events.slice() : events;
    const reference = mode === 'cold' ? REFERENCE : references[(run + 5) % references.length];
    const start = performance.now();
    const rows = engine.planMonthRecharges(employees, list, MONTH, reference);
    const elapsed = performance.now() - start;
    if (rows.length !== employees.length) throw new Error(`expected ${employees.length} rows, got ${rows.length}`);
    if (run >= 0) times.push(elapsed);
  }
  return median(times);
}

const engine = await loadEngine();
const results = { runs: RUNS, node: process.version, month: MONTH, cases: [] };
const cases = [
  [1000, 36],
  [5000, 36],
  [5000, 12],
  [5000, 24],
  [1000, 12],
  [1000, 72],
];
for (const [employeeCount, months] of cases) {
  const { employees, events } = dataset(employeeCount, months);
  const cold = measure(engine, employees, events, 'cold');
  const warm = measure(engine, employees, events, 'warm');
  results.cases.push({ employees: employeeCount, months, events: events.length, coldMs: cold, warmMs: warm });
}

const find = (e, m) => results.cases.find((c) => c.employees === e && c.months === m);
const ratio = (a, b) => a / b;
results.growth = {
  employees5000over1000: { cold: ratio(find(5000, 36).coldMs, find(1000, 36).coldMs), warm: ratio(find(5000, 36).warmMs, find(1000, 36).warmMs) },
  months36over12at5000: { cold: ratio(find(5000, 36).coldMs, find(5000, 12).coldMs), warm: ratio(find(5000, 36).warmMs, find(5000, 12).warmMs) },
  months72over12at1000: { cold: ratio(find(1000, 72).coldMs, find(1000, 12).coldMs), warm: ratio(find(1000, 72).warmMs, find(1000, 12).warmMs) },
};

console.log(`Month plan, median of ${RUNS} runs (Node ${process.version})`);
console.log('employees  months   events   cold ms   warm ms   aim ms');
for (const c of results.cases) {
  const aim = c.months === 36 && AIMS[c.employees] ? String(AIMS[c.employees]) : '';
  console.log(
    `${String(c.employees).padStart(9)}  ${String(c.months).padStart(6)}  ${String(c.events).padStart(7)}  ${c.coldMs.toFixed(2).padStart(8)}  ${c.warmMs.toFixed(2).padStart(8)}  ${aim.padStart(7)}`,
  );
}
const g = results.growth;
console.log(`growth with employees (5000 / 1000, 36 months): cold ×${g.employees5000over1000.cold.toFixed(2)}, warm ×${g.employees5000over1000.warm.toFixed(2)}`);
console.log(`growth with history (36 / 12 months, 5000 employees): cold ×${g.months36over12at5000.cold.toFixed(2)}, warm ×${g.months36over12at5000.warm.toFixed(2)}`);
console.log(`growth with history (72 / 12 months, 1000 employees): cold ×${g.months72over12at1000.cold.toFixed(2)}, warm ×${g.months72over12at1000.warm.toFixed(2)}`);

mkdirSync(join(ROOT, 'bench', 'transit'), { recursive: true });
mkdirSync(join(ROOT, 'bench', 'results'), { recursive: true });
writeFileSync(join(ROOT, 'bench', 'results', 'transit.json'), `${JSON.stringify(results, null, 2)}\n`);
